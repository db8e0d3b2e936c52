/*
 * Builds dialog windows from registered templates and runs them modally. DoModal looks the
 * template up by id, CreateFromTemplate turns its dialog units into pixels and makes the hidden
 * window with its controls, and RunModalLoop pumps messages until EndDialog sets m_endModal. Keys
 * arrive through PreTranslateMessage and clicks through OnCommand, and both lead to OnOK or
 * OnCancel. UpdateData passes a CDataExchange to DoDataExchange, and its flag tells DDX_Text which
 * way to copy. A template must be registered before DoModal asks for it.
 */
#include "platform/afx/CDialog.h"
#include "platform/Trace.h"
#include "platform/afx/CWinApp.h"
#include "platform/afx/Controls.h"
#include "platform/graphics/Gdi.h"
#include "platform/window/WindowHooks.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

// The classic dialog face colour.
constexpr COLORREF kDialogBackground = RGB(212, 208, 200);
constexpr LPCWSTR kDialogClass = u"VelkaAfxDialog";

std::mutex g_templates_mutex;
// Made on first use and never deleted, so it works for callers that run during static construction
// or destruction. Hold g_templates_mutex while using the map.
std::map<UINT, DialogTemplate>& Templates()
{
    static auto* templates = new std::map<UINT, DialogTemplate>;
    return *templates;
}

void RegisterDialogClass()
{
    static std::once_flag once;
    // The class name is registered once per process; its procedure is the framework's, which is
    // how messages reach the CDialog object.
    std::call_once(once, [] {
        WNDCLASSW cls;
        cls.lpfnWndProc = &CWnd::AfxWndProc;
        cls.lpszClassName = kDialogClass;
        cls.background = kDialogBackground;
        RegisterClassW(&cls);
    });
}

// A group box is a button to the windowing system; the style bits from StyleOf tell it from a push
// button.
LPCWSTR ClassOf(DialogItem::Kind kind)
{
    switch (kind) {
    case DialogItem::Kind::Static:
        return kStaticClass;
    case DialogItem::Kind::GroupBox:
    case DialogItem::Kind::PushButton:
    case DialogItem::Kind::DefPushButton:
        return kButtonClass;
    case DialogItem::Kind::ProgressBar:
        return kProgressClass;
    }
    return kStaticClass;
}

// Controls carry WS_VISIBLE from the start, yet stay unseen until the hidden dialog itself is
// shown.
DWORD StyleOf(const DialogItem& item)
{
    DWORD style = WS_CHILD | WS_VISIBLE | item.style;
    if (item.kind == DialogItem::Kind::GroupBox)
        style |= BS_GROUPBOX;
    else if (item.kind == DialogItem::Kind::DefPushButton)
        style |= BS_DEFPUSHBUTTON;
    return style;
}

// A hidden window is not in the list and so counts as not topmost.
bool IsShownTopmost(HWND hwnd)
{
    for (const auto& window : platform::window::VisibleWindows())
        if (window.hwnd == hwnd)
            return window.topmost;
    return false;
}

}

void RegisterDialogTemplate(DialogTemplate dialogTemplate)
{
    std::lock_guard lock(g_templates_mutex);
    UINT id = dialogTemplate.id;
    // Assigning to an existing id reuses its map node, so a pointer from FindDialogTemplate stays
    // valid but then reads the new contents.
    Templates()[id] = std::move(dialogTemplate);
}

const DialogTemplate* FindDialogTemplate(UINT id)
{
    std::lock_guard lock(g_templates_mutex);
    auto it = Templates().find(id);
    return it == Templates().end() ? nullptr : &it->second; // entries are never erased, only replaced
}

SIZE DialogBaseUnits(const DialogTemplate& dialogTemplate)
{
    // As the windowing system measures a dialog font: the mean width of the
    // 52 Latin letters, rounded, and the font's cell height. A text laid out
    // in dialog units for that font then fits the same control here.
    static constexpr char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    constexpr int kLetterCount = 52;
    SIZE units { 0, 0 };
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc) {
        // The previous font is kept so that it can be selected back before the DC is deleted.
        HGDIOBJ old = SelectObject(dc, DialogFont(dialogTemplate.font, dialogTemplate.pointSize));
        SIZE extent {};
        TEXTMETRICW metrics {};
        // Dividing by 26 gives twice the mean width, and adding 1 before halving rounds it: 338
        // pixels for 52 letters is 13, then 14 / 2 = 7 for a mean of 6.5.
        if (GetTextExtentPoint32W(dc, kLetters, kLetterCount, &extent) && GetTextMetricsW(dc, &metrics))
            units = SIZE { (extent.cx / (kLetterCount / 2) + 1) / 2, metrics.tmHeight };
        if (old)
            SelectObject(dc, old);
        DeleteDC(dc);
    }
    // No font at all: the 96 dpi system font's 8x16 cell.
    if (units.cx <= 0 || units.cy <= 0)
        units = SIZE { 8, 16 };
    return units;
}

POINT DialogUnitsToPixels(const DialogTemplate& dialogTemplate, int x, int y)
{
    return DialogUnitsToPixels(DialogBaseUnits(dialogTemplate), x, y);
}

POINT DialogUnitsToPixels(SIZE baseUnits, int x, int y)
{
    // MulDiv's rounding, as MapDialogRect does.
    const auto scale = [](int value, int base, int per) {
        // Halves round away from zero on both sides: 50 units at base width 7 give 350, and (350 +
        // 2) / 4 = 88 for 87.5; -50 gives -88. The product is 64 bits wide so that it cannot
        // overflow.
        const long long product = static_cast<long long>(value) * base;
        return static_cast<int>(product >= 0 ? (product + per / 2) / per : -((-product + per / 2) / per));
    };
    return POINT { scale(x, baseUnits.cx, 4), scale(y, baseUnits.cy, 8) };
}

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDTemplate(templateId)
    , m_pParentWnd(parent)
{
}

BOOL CDialog::CreateFromTemplate(const DialogTemplate& t)
{
    RegisterDialogClass();
    RegisterControlClasses();
    // Measured once and reused for the frame and its items, as each measurement creates a DC and
    // selects a font.
    const SIZE base = DialogBaseUnits(t);
    POINT at = DialogUnitsToPixels(base, t.x, t.y);
    POINT size = DialogUnitsToPixels(base, t.cx, t.cy);
    if (t.style & DS_CENTER) {
        at.x = (kScreenWidth - size.x) / 2;
        at.y = (kScreenHeight - size.y) / 2;
    }
    // Dialogs are top-level windows even with a parent: it only owns them.
    if (!CreateEx(0, kDialogClass, t.caption.c_str(), t.style & ~(WS_VISIBLE | WS_CHILD), at.x, at.y, size.x, size.y,
            nullptr, 0))
        return FALSE;
    // The same font the base units were measured with, so the text matches the control sizes
    // worked out from them.
    HFONT font = DialogFont(t.font, t.pointSize);
    for (const auto& item : t.items) {
        POINT p = DialogUnitsToPixels(base, item.x, item.y);
        POINT s = DialogUnitsToPixels(base, item.cx, item.cy);
        HWND control = CreateWindowExW(0, ClassOf(item.kind), item.text.c_str(), StyleOf(item), p.x, p.y, s.x, s.y,
            m_hWnd, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)), nullptr, nullptr);
        // A control that could not be created is passed over; the dialog still opens without it.
        if (control)
            ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    }
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    const DialogTemplate* t = FindDialogTemplate(m_nIDTemplate);
    if (!t) {
        Trace("AFX : dialog template %u is not registered\r\n", m_nIDTemplate);
        return -1;
    }
    // Both are reset so that one object can run DoModal again after an earlier run ended.
    m_endModal = false;
    m_nModalResult = -1;
    if (!CreateFromTemplate(*t))
        return -1;
    HWND parent = OwnerWindow();
    // An owned window stays above its owner: over a topmost owner (a full
    // screen overlay) the dialog is topmost too, or nobody could touch it.
    if (parent && IsShownTopmost(parent))
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // True when this call did the disabling. An owner that was already disabled, say by an outer
    // dialog, must stay so when this one ends.
    bool disabledParent = parent && ::IsWindowEnabled(parent) && ::EnableWindow(parent, FALSE) == FALSE;
    // Taken before WM_INITDIALOG, so a changed count afterwards shows that the handler called for
    // showing or hiding.
    int shownBefore = platform::window::ShowRequests(m_hWnd);
    ::SendMessageW(m_hWnd, WM_INITDIALOG, 0, 0);
    // A dialog that showed or hid itself while initialising keeps that state.
    m_showAtIdle = m_hWnd && platform::window::ShowRequests(m_hWnd) == shownBefore;
    // OnInitDialog may already have called EndDialog; the loop is then skipped and its result
    // returned.
    int result = m_endModal ? m_nModalResult : RunModalLoop();
    // The owner is enabled before the dialog is hidden, the order Win32 asks for so that
    // activation can return to it.
    if (disabledParent)
        ::EnableWindow(parent, TRUE);
    // AfxWndProc clears m_hWnd on WM_NCDESTROY, so it is null here if the window was destroyed
    // while running.
    if (m_hWnd) {
        ::ShowWindow(m_hWnd, SW_HIDE);
        DestroyWindow();
    }
    return result;
}

// Without a parent the application's main window owns the dialog, as the
// framework's safe owner does; the main window itself has no owner.
HWND CDialog::OwnerWindow() const
{
    if (m_pParentWnd)
        return m_pParentWnd->m_hWnd;
    CWnd* main = AfxGetMainWnd();
    if (!main || main == this || !main->m_hWnd || !::IsWindow(main->m_hWnd))
        return nullptr;
    return main->m_hWnd;
}

int CDialog::RunModalLoop()
{
    MSG msg;
    while (!m_endModal) {
        // PM_NOREMOVE leaves a waiting message in the queue for GetMessageW below. The flag is
        // cleared first, so the dialog is shown this way once per run.
        if (m_showAtIdle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            m_showAtIdle = false;
            ShowWindow(SW_SHOWNORMAL);
        }
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            // The program is ending: the outer loops see the quit as well.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return IDCANCEL;
        }
        // This is where Enter and Escape are caught, before they are translated or reach the
        // focused control.
        if (!AfxPreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return m_nModalResult;
}

// Records the result and asks the loop to stop; the window lives until DoModal destroys it. A
// later call before that replaces the result.
void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    m_endModal = true;
    if (m_hWnd)
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0); // wakes the loop if called from elsewhere
}

BOOL CDialog::OnInitDialog()
{
    // Fills the controls from the members before the dialog is first shown; an override that skips
    // the base must do this itself.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // The exchange runs first, so the members hold the controls' contents by the time DoModal
    // returns IDOK.
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Routed through OnCancel, so one override governs the close message, Escape and the cancel
// button.
void CDialog::OnClose() { OnCancel(); }

void CDialog::DoDataExchange(CDataExchange*) { }

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Handlers added with OnCommandId come first, so one for IDOK replaces OnOK for clicks. Enter
    // still calls OnOK directly from PreTranslateMessage.
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    if (HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handled ahead of CWnd's message map, so an OnMessage entry for WM_INITDIALOG is not reached.
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    return CWnd::WindowProc(message, wParam, lParam);
}

// Enter and Escape act on the dialog, as the system's dialog manager does.
BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    // Keys count when aimed at the dialog or a direct child; those for other windows pass, since
    // AfxPreTranslateMessage may offer them here too.
    if (msg->message != WM_KEYDOWN || (msg->hwnd != m_hWnd && ::GetParent(msg->hwnd) != m_hWnd))
        return FALSE;
    if (msg->wParam == VK_ESCAPE) {
        OnCancel();
        return TRUE;
    }
    if (msg->wParam == VK_RETURN) {
        OnOK();
        return TRUE;
    }
    return FALSE;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // A control that is already bound is left alone, so UpdateData can run this again and again in
    // either direction.
    if (control.m_hWnd || !dx || !dx->m_pDlgWnd)
        return;
    HWND item = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
    if (!item) {
        Trace("AFX : DDX_Control: no control %d\r\n", id);
        return;
    }
    control.Attach(item);
}

void DDX_Text(CDataExchange* dx, int id, std::u16string& value)
{
    if (!dx || !dx->m_pDlgWnd)
        return;
    // When saving, a missing control gives an empty string, which overwrites value.
    if (dx->m_bSaveAndValidate)
        value = dx->m_pDlgWnd->GetDlgItemText(id);
    else
        dx->m_pDlgWnd->SetDlgItemText(id, value.c_str());
}
