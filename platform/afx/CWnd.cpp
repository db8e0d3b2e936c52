/*
 * Ties CWnd objects to window handles and turns window messages into virtual calls. CreateEx
 * leaves the object in t_creating, AfxWndProc binds it on WM_CREATE, and later messages find it
 * through the permanent map. Dispatch records the current message and calls WindowProc, which
 * tries the handlers added with OnMessage and then the On... methods; Default passes the recorded
 * message to the system. WM_NCDESTROY ends the binding. The remaining methods forward to the
 * window functions with m_hWnd.
 */
#include "platform/afx/CWnd.h"
#include "platform/Trace.h"
#include "platform/afx/CDC.h"
#include "platform/afx/CWinApp.h"
#include "platform/window/WindowHooks.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

// What the framework's windows look like where nothing else is drawn.
constexpr COLORREF kWindowBackground = RGB(255, 255, 255);

std::mutex g_map_mutex;
// Never deleted, so a window object destroyed during static destruction can still unbind itself.
// Hold g_map_mutex while using it.
std::map<HWND, CWnd*>& PermanentMap()
{
    static auto* map = new std::map<HWND, CWnd*>;
    return *map;
}

// Objects FromHandle made for handles nobody bound; dropped once their window is gone.
thread_local std::map<HWND, std::unique_ptr<CWnd>> t_temporaries;

// The object a window is being created for, until its WM_CREATE binds it.
thread_local CWnd* t_creating = nullptr;

void Bind(HWND hwnd, CWnd* wnd)
{
    std::lock_guard lock(g_map_mutex);
    PermanentMap()[hwnd] = wnd;
}

void Unbind(HWND hwnd)
{
    std::lock_guard lock(g_map_mutex);
    PermanentMap().erase(hwnd);
}

void RegisterFrameworkClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSW cls;
        cls.lpfnWndProc = &CWnd::AfxWndProc;
        cls.lpszClassName = CWnd::WindowClassName();
        cls.background = kWindowBackground;
        RegisterClassW(&cls);
    });
}

}

// Markers without a window: SetWindowPos compares their addresses to choose the z-order position.
const CWnd CWnd::wndTop;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // The derived parts are gone: their handlers must not run for the last messages.
    m_messageMap.clear();
    m_commandMap.clear();
    // A window outliving its object would call into freed memory.
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        HWND hwnd = m_hWnd;
        // On success WM_NCDESTROY has already unbound a window that uses AfxWndProc; on failure
        // the entry is removed by hand, as it would point to a dead object.
        if (::DestroyWindow(hwnd) == FALSE)
            Unbind(hwnd);
    }
    // Still set when no WM_NCDESTROY came through AfxWndProc, as for an attached control with a
    // procedure of its own.
    if (m_hWnd)
        Unbind(m_hWnd);
}

LPCWSTR CWnd::WindowClassName() { return u"VelkaAfxWnd"; }

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    std::lock_guard lock(g_map_mutex);
    auto it = PermanentMap().find(hwnd);
    return it == PermanentMap().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    if (auto* wnd = FromHandlePermanent(hwnd))
        return wnd;
    // Entries of dead windows go before the slot is taken, so a temporary must not be kept beyond
    // its window's life. The map is per thread, and so are these pointers.
    std::erase_if(t_temporaries, [](const auto& entry) { return !::IsWindow(entry.first); });
    auto& slot = t_temporaries[hwnd];
    if (!slot) {
        slot = std::make_unique<CWnd>();
        slot->m_hWnd = hwnd; // not bound: messages keep going to the window's own procedure
    }
    return slot.get();
}

BOOL CWnd::Attach(HWND hwnd)
{
    // An object holds one window at a time; Detach must come before another Attach.
    if (!hwnd || m_hWnd)
        return FALSE;
    m_hWnd = hwnd;
    Bind(hwnd, this);
    return TRUE;
}

// Gives the window up without destroying it; its messages no longer reach this object.
HWND CWnd::Detach()
{
    HWND hwnd = m_hWnd;
    if (hwnd)
        Unbind(hwnd);
    m_hWnd = nullptr;
    return hwnd;
}

BOOL CWnd::CreateEx(
    DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int cx, int cy, HWND parent, UINT id)
{
    RegisterFrameworkClass();
    if (!className)
        className = WindowClassName();
    // Saved and restored because creation nests: an OnCreate that creates a child window comes
    // back through here before the outer call has returned.
    CWnd* previous = t_creating;
    t_creating = this;
    HWND hwnd = ::CreateWindowExW(exStyle, className, title, parent ? (style | WS_CHILD) : style, x, y, cx, cy, parent,
        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, this);
    t_creating = previous;
    if (!hwnd)
        return FALSE;
    if (!m_hWnd)
        Attach(hwnd); // a window of a class of its own: bound after creation
    // The main window is reported at creation, so m_pMainWnd must point to this object before
    // CreateEx is called.
    if (auto* app = AfxGetApp(); app && app->m_pMainWnd == this)
        platform::window::SetMainWindow(hwnd);
    return TRUE;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

LRESULT CWnd::AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = FromHandlePermanent(hwnd);
    // The first chance to bind: WM_CREATE arrives while CreateWindowExW is still running, before
    // the handle is returned. Messages sent earlier go to DefWindowProcW.
    if (!wnd && message == WM_CREATE && t_creating) {
        wnd = t_creating;
        wnd->m_hWnd = hwnd;
        Bind(hwnd, wnd);
    }
    if (!wnd)
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    LRESULT result = wnd->Dispatch(message, wParam, lParam);
    // The window's last message. The binding and m_hWnd are cleared first, and nothing touches wnd
    // after PostNcDestroy.
    if (message == WM_NCDESTROY) {
        Unbind(hwnd);
        wnd->m_hWnd = nullptr;
        wnd->PostNcDestroy();
    }
    return result;
}

LRESULT CWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handlers can cause further messages to the same window. Restoring the outer one keeps a
    // later Default call in the outer handler on its own message.
    Current saved = m_current;
    m_current = Current { message, wParam, lParam };
    LRESULT result = WindowProc(message, wParam, lParam);
    // Writes to the object after the handler has returned, so a handler must not delete its own
    // window object.
    m_current = saved;
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The first entry added for a message wins, and the matching On... method is then not called
    // unless the handler does so.
    for (const auto& entry : m_messageMap) {
        if (entry.message == message)
            return entry.handler(wParam, lParam);
    }
    switch (message) {
    case WM_COMMAND:
        // Zero tells the sender the command was handled; otherwise the system's default answer is
        // returned.
        return OnCommand(wParam, lParam) ? 0 : Default();
    case WM_CREATE:
        return OnCreate(reinterpret_cast<CREATESTRUCTW*>(lParam));
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND: {
        CDC dc;
        dc.Attach(reinterpret_cast<HDC>(wParam));
        BOOL erased = OnEraseBkgnd(&dc);
        // The DC belongs to whoever sent the message, so it is taken out of dc before dc is
        // destroyed.
        dc.Detach();
        return erased;
    }
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_LBUTTONDOWN:
        // The macros keep the sign: coordinates left of or above the client area are negative.
        OnLButtonDown(static_cast<UINT>(wParam), POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
        return 0;
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Uses the parameters as they arrived, so changes a handler made to its own copies have no effect
// here.
LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

void CWnd::OnMessage(UINT message, MessageHandler handler)
{
    m_messageMap.push_back(MapEntry { message, std::move(handler) });
}

void CWnd::OnCommandId(UINT id, UINT code, std::function<void()> handler)
{
    m_commandMap.push_back(CommandEntry { id, code, std::move(handler) });
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    for (const auto& entry : m_commandMap) {
        // The low word holds the control or command id and the high word the notification code:
        // 0x00010005 is id 5 with code 1. Both must match.
        if (entry.id == LOWORD(wParam) && entry.code == HIWORD(wParam)) {
            entry.handler();
            return TRUE;
        }
    }
    return FALSE;
}

// These base handlers pass the message to the system. An override that calls neither its base nor
// Default leaves that work undone; for OnClose the system's part is destroying the window.
int CWnd::OnCreate(CREATESTRUCTW*) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnLButtonDown(UINT, POINT) { Default(); }
void CWnd::OnLButtonUp(UINT, POINT) { Default(); }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg)
{
    // Goes from the target up through its parents and asks stop too before ending. Windows without
    // a bound object are skipped, and a null stop means climbing to the top.
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        if (CWnd* wnd = FromHandlePermanent(hwnd); wnd && wnd->PreTranslateMessage(msg))
            return TRUE;
        if (hwnd == stop)
            break;
    }
    return FALSE;
}

BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::MoveWindow(int x, int y, int cx, int cy, BOOL repaint)
{
    return ::MoveWindow(m_hWnd, x, y, cx, cy, repaint);
}
BOOL CWnd::MoveWindow(const RECT* rect, BOOL repaint)
{
    if (!rect)
        return FALSE;
    // A RECT holds edges while the call wants a size: left 10 and right 110 give a width of 100.
    return ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    HWND after = HWND_TOP;
    if (insertAfter == &wndTopMost)
        after = HWND_TOPMOST;
    else if (insertAfter == &wndNoTopMost)
        after = HWND_NOTOPMOST;
    else if (insertAfter == nullptr)
        flags |= SWP_NOZORDER;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
}

void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
void CWnd::GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

void CWnd::InvalidateRect(const RECT* rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }
void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::ValidateRect(const RECT* rect) { ::ValidateRect(m_hWnd, rect); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

// The CDC is allocated here and must go back through ReleaseDC of the same window, which releases
// the handle and deletes the object.
CDC* CWnd::GetDC()
{
    HDC hdc = ::GetDC(m_hWnd);
    if (!hdc)
        return nullptr;
    auto* dc = new CDC;
    dc->Attach(hdc);
    return dc;
}

int CWnd::ReleaseDC(CDC* dc)
{
    if (!dc)
        return 0;
    // Detached before the delete, so the CDC's destructor no longer holds the released handle.
    int released = ::ReleaseDC(m_hWnd, dc->Detach());
    delete dc;
    return released;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) { return ::SetTimer(m_hWnd, id, elapse, proc); }
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

void CWnd::SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }

std::u16string CWnd::GetWindowText() const
{
    // One extra place for the terminator: a text of 5 characters needs 6, and the resize to the
    // returned count then cuts the string back to 5.
    std::u16string text(static_cast<std::size_t>(::GetWindowTextLengthW(m_hWnd)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(m_hWnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

int CWnd::GetWindowText(LPWSTR buffer, int capacity) const { return ::GetWindowTextW(m_hWnd, buffer, capacity); }
// May be a temporary object, which lasts no longer than the control's window; null when there is
// no such control.
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
void CWnd::SetDlgItemText(int id, LPCWSTR text) { ::SetWindowTextW(::GetDlgItem(m_hWnd, id), text); }

std::u16string CWnd::GetDlgItemText(int id) const
{
    CWnd* item = GetDlgItem(id);
    return item ? item->GetWindowText() : std::u16string();
}

void CWnd::SetIcon(void*, BOOL) { } // no title bar shows an icon here

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Returns before the message is handled, so whatever lParam points to must stay alive until
    // then.
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}
