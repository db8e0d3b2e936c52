#include "platform/afx/Controls.h"
#include "platform/graphics/Gdi.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

// Colours of the classic control look.
constexpr COLORREF kFace = RGB(212, 208, 200);
constexpr COLORREF kButtonFace = RGB(228, 226, 222);
constexpr COLORREF kButtonPressed = RGB(180, 176, 168);
constexpr COLORREF kFrame = RGB(64, 64, 64);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kDisabledText = RGB(128, 128, 128);
constexpr COLORREF kProgressBar = RGB(0, 84, 166);
constexpr DWORD kButtonTypeMask = 0xF;
constexpr int kDefaultRangeHigh = 100;

struct ControlState {
    HFONT font { nullptr };
    bool pressed { false };
    int low { 0 };
    int high { kDefaultRangeHigh };
    int position { 0 };
};

ControlState* StateOf(HWND hwnd) { return reinterpret_cast<ControlState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

void Fill(HDC hdc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(hdc, &rect, brush);
    DeleteObject(brush);
}

// A one-pixel outline inside `r`.
void Frame(HDC hdc, const RECT& r, COLORREF colour)
{
    Fill(hdc, RECT { r.left, r.top, r.right, r.top + 1 }, colour);
    Fill(hdc, RECT { r.left, r.bottom - 1, r.right, r.bottom }, colour);
    Fill(hdc, RECT { r.left, r.top, r.left + 1, r.bottom }, colour);
    Fill(hdc, RECT { r.right - 1, r.top, r.right, r.bottom }, colour);
}

void Text(HDC hdc, HWND hwnd, const ControlState& state, RECT rect, UINT format)
{
    WCHAR text[512];
    int length = GetWindowTextW(hwnd, text, static_cast<int>(std::size(text)));
    if (length == 0)
        return;
    HGDIOBJ oldFont = state.font ? SelectObject(hdc, state.font) : nullptr;
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, IsWindowEnabled(hwnd) ? kText : kDisabledText);
    DrawTextW(hdc, text, length, &rect, format | DT_SINGLELINE | DT_NOPREFIX);
    if (oldFont)
        SelectObject(hdc, oldFont);
}

void PaintStatic(HDC hdc, HWND hwnd, const ControlState& state, const RECT& client)
{
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    UINT format = (style & SS_RIGHT) ? DT_RIGHT : (style & SS_CENTER) ? DT_CENTER : DT_LEFT;
    Fill(hdc, client, kFace);
    Text(hdc, hwnd, state, client, format);
}

// The frame runs through the middle of the label; the inside stays as the
// dialog drew it, since the controls in the box are siblings drawn apart.
void PaintGroupBox(HDC hdc, HWND hwnd, const ControlState& state, const RECT& client)
{
    TEXTMETRICW metrics;
    HGDIOBJ oldFont = state.font ? SelectObject(hdc, state.font) : nullptr;
    LONG textHeight = GetTextMetricsW(hdc, &metrics) ? metrics.tmHeight : 12;
    SIZE extent {};
    WCHAR text[256];
    int length = GetWindowTextW(hwnd, text, static_cast<int>(std::size(text)));
    GetTextExtentPoint32W(hdc, text, length, &extent);
    if (oldFont)
        SelectObject(hdc, oldFont);
    RECT frame { client.left, client.top + textHeight / 2, client.right, client.bottom };
    Frame(hdc, frame, kFrame);
    RECT label { client.left + 8, client.top, client.left + 8 + extent.cx + 4, client.top + textHeight };
    Fill(hdc, label, kFace);
    label.left += 2;
    Text(hdc, hwnd, state, label, DT_LEFT);
}

void PaintButton(HDC hdc, HWND hwnd, const ControlState& state, const RECT& client)
{
    Fill(hdc, client, state.pressed ? kButtonPressed : kButtonFace);
    Frame(hdc, client, kFrame);
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    if ((style & kButtonTypeMask) == BS_DEFPUSHBUTTON)
        Frame(hdc, RECT { client.left + 1, client.top + 1, client.right - 1, client.bottom - 1 }, kFrame);
    Text(hdc, hwnd, state, client, DT_CENTER | DT_VCENTER);
}

void PaintProgress(HDC hdc, const ControlState& state, const RECT& client)
{
    Fill(hdc, client, kButtonFace);
    Frame(hdc, client, kFrame);
    long span = static_cast<long>(state.high) - state.low;
    if (span <= 0)
        return;
    long inner = std::max<long>(0, client.right - client.left - 2);
    long filled = inner * (static_cast<long>(state.position) - state.low) / span;
    Fill(hdc, RECT { client.left + 1, client.top + 1, client.left + 1 + static_cast<LONG>(filled), client.bottom - 1 },
        kProgressBar);
}

void Click(HWND hwnd)
{
    if (!IsWindowEnabled(hwnd))
        return;
    SendMessageW(
        GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

// Messages every control handles alike; true when handled.
bool Common(HWND hwnd, UINT message, WPARAM wParam, LRESULT* result)
{
    switch (message) {
    case WM_CREATE:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new ControlState));
        *result = 0;
        return true;
    case WM_NCDESTROY:
        delete StateOf(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        *result = 0;
        return true;
    case WM_SETFONT:
        if (auto* state = StateOf(hwnd))
            state->font = reinterpret_cast<HFONT>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        *result = 0;
        return true;
    case WM_GETFONT:
        *result = StateOf(hwnd) ? reinterpret_cast<LRESULT>(StateOf(hwnd)->font) : 0;
        return true;
    case WM_ERASEBKGND:
        *result = 1; // each control covers itself when it paints
        return true;
    default:
        return false;
    }
}

template <typename Painter>
void PaintWith(HWND hwnd, Painter painter)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    if (hdc && StateOf(hwnd))
        painter(hdc, *StateOf(hwnd), client);
    EndPaint(hwnd, &ps);
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (Common(hwnd, message, wParam, &result))
        return result;
    if (message == WM_PAINT) {
        PaintWith(hwnd, [hwnd](HDC hdc, const ControlState& s, const RECT& r) { PaintStatic(hdc, hwnd, s, r); });
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (Common(hwnd, message, wParam, &result))
        return result;
    bool groupBox = (static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & kButtonTypeMask) == BS_GROUPBOX;
    ControlState* state = StateOf(hwnd);
    switch (message) {
    case WM_PAINT:
        PaintWith(hwnd, [hwnd, groupBox](HDC hdc, const ControlState& s, const RECT& r) {
            if (groupBox)
                PaintGroupBox(hdc, hwnd, s, r);
            else
                PaintButton(hdc, hwnd, s, r);
        });
        return 0;
    case WM_LBUTTONDOWN:
        if (state && !groupBox) {
            state->pressed = true;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!state || !state->pressed)
            return 0;
        state->pressed = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        RECT client;
        GetClientRect(hwnd, &client);
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (x >= client.left && x < client.right && y >= client.top && y < client.bottom)
            Click(hwnd);
        return 0;
    }
    case BM_CLICK:
        if (!groupBox)
            Click(hwnd);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (Common(hwnd, message, wParam, &result))
        return result;
    ControlState* state = StateOf(hwnd);
    if (!state)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    auto setPosition = [&](long position) {
        int previous = state->position;
        state->position = static_cast<int>(std::clamp<long>(position, state->low, std::max(state->low, state->high)));
        if (state->position != previous)
            InvalidateRect(hwnd, nullptr, FALSE);
        return previous;
    };
    switch (message) {
    case WM_PAINT:
        PaintWith(hwnd, [](HDC hdc, const ControlState& s, const RECT& r) { PaintProgress(hdc, s, r); });
        return 0;
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        LRESULT previous = MAKELPARAM(state->low, state->high);
        if (message == PBM_SETRANGE) {
            state->low = static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam)));
            state->high = static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam)));
        } else {
            state->low = static_cast<int>(wParam);
            state->high = static_cast<int>(lParam);
        }
        setPosition(state->position);
        InvalidateRect(hwnd, nullptr, FALSE);
        return previous;
    }
    case PBM_SETPOS:
        return setPosition(static_cast<int>(wParam));
    case PBM_DELTAPOS:
        return setPosition(static_cast<long>(state->position) + static_cast<int>(wParam));
    case PBM_GETPOS:
        return state->position;
    case PBM_GETRANGE:
        return wParam ? state->low : state->high;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}

void RegisterControlClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const std::pair<LPCWSTR, WNDPROC> classes[] = {
            { kStaticClass, &StaticProc },
            { kButtonClass, &ButtonProc },
            { kProgressClass, &ProgressProc },
        };
        for (const auto& [name, proc] : classes) {
            WNDCLASSW cls;
            cls.lpfnWndProc = proc;
            cls.lpszClassName = name;
            cls.background = kFace;
            RegisterClassW(&cls);
        }
    });
}

HFONT DialogFont(const std::u16string& face, int pointSize)
{
    static std::mutex mutex;
    static auto* fonts = new std::map<std::pair<std::u16string, int>, HFONT>;
    std::lock_guard lock(mutex);
    auto& font = (*fonts)[{ face, pointSize }];
    if (!font) {
        int em = std::max(1, pointSize) * 96 / 72;
        font = CreateFontW(-em, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
            CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, face.c_str());
    }
    return font;
}

void CProgressCtrl::GetRange(int& low, int& high)
{
    low = static_cast<int>(SendMessage(PBM_GETRANGE, TRUE));
    high = static_cast<int>(SendMessage(PBM_GETRANGE, FALSE));
}

BOOL ClickDlgItem(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? PostMessageW(item, BM_CLICK, 0, 0) : FALSE;
}

std::u16string DlgItemText(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(item)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
    return text;
}
