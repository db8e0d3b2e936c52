// The window table: classes, creation and destruction, geometry, Z order,
// texts, lookups, and the observers.
#include "platform/Sync.h"
#include "platform/Trace.h"
#include "platform/graphics/Gdi.h"
#include "platform/window/ScreenDamage.h"
#include "platform/window/WindowState.h"

#include <algorithm>
#include <optional>

namespace platform::window::detail {

namespace {

struct Hooks {
    std::mutex mutex;
    std::shared_ptr<const Observers> observers;
    std::shared_ptr<const ForeignWindows> foreign;
    std::shared_ptr<const std::function<void()>> screen_changed;
    std::shared_ptr<const std::function<void()>> top_level_changed;
};

// Never destroyed, as the window state: the bus thread serves other
// processes' calls (a show, a bring-to-top) until its stop at exit, which
// runs after the static objects made later were destroyed.
Hooks& TheHooks()
{
    static auto* hooks = new Hooks;
    return *hooks;
}

std::u16string UpperCase(std::u16string text)
{
    for (auto& c : text) {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return text;
}

std::shared_ptr<const ForeignWindows> CurrentForeign()
{
    auto& hooks = TheHooks();
    std::lock_guard lock(hooks.mutex);
    return hooks.foreign;
}

// A window is at most a few screens wide; a wild size must not make a huge surface.
constexpr int kMaxWindowSide = 4096;
LONG ClampSide(int side) { return std::clamp(side, 0, kMaxWindowSide); }
// Far off any screen, yet far from overflowing when sides are added.
constexpr int kMaxPosition = 1 << 20;
LONG ClampPosition(int at) { return std::clamp(at, -kMaxPosition, kMaxPosition); }

// Moves a top-level window to the top of its band: topmost windows above
// all others, each band in its own order.
void PlaceOnTopLocked(State& s, const Window& w)
{
    std::erase(s.z_order, w.handle);
    auto it = s.z_order.begin();
    if (!w.topmost) {
        while (it != s.z_order.end()) {
            auto other = FindLocked(*it);
            if (!other || !other->topmost)
                break;
            ++it;
        }
    }
    s.z_order.insert(it, w.handle);
}

void CollectTreeLocked(const Window& w, std::vector<HWND>& out)
{
    out.push_back(w.handle);
    for (HWND child : w.children) {
        if (auto c = FindLocked(child))
            CollectTreeLocked(*c, out);
    }
}

void RemoveLocked(State& s, Window& w)
{
    w.alive = false;
    std::erase_if(w.queue->timers, [&](const Timer& t) { return t.hwnd == w.handle; });
    if (auto parent = FindLocked(w.parent))
        std::erase(parent->children, w.handle);
    std::erase(s.z_order, w.handle);
    std::erase(s.creation_order, w.handle);
    if (s.main_window == w.handle)
        s.main_window = nullptr;
    s.windows.erase(reinterpret_cast<std::uintptr_t>(w.handle));
}

// Screen rectangle of a window: its rectangle moved by its parents' origins.
RECT ScreenRectLocked(const Window& w)
{
    RECT r = w.rect;
    for (auto p = FindLocked(w.parent); p; p = FindLocked(p->parent))
        r = Offset(r, p->rect.left, p->rect.top);
    return r;
}

HWND DeepestChildLocked(const Window& w, POINT client)
{
    // Later children lie above earlier ones.
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
        auto c = FindLocked(*it);
        if (!c || !c->visible || !c->enabled)
            continue; // input for a disabled control goes to its parent
        if (client.x >= c->rect.left && client.x < c->rect.right && client.y >= c->rect.top
            && client.y < c->rect.bottom)
            return DeepestChildLocked(*c, POINT { client.x - c->rect.left, client.y - c->rect.top });
    }
    return w.handle;
}

}

std::shared_ptr<Window> FindLocked(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    auto& s = state();
    auto it = s.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it == s.windows.end() || !it->second->alive)
        return nullptr;
    return it->second;
}

bool EffectivelyVisibleLocked(const Window& window)
{
    const Window* w = &window;
    std::shared_ptr<Window> keep;
    for (;;) {
        if (!w->visible)
            return false;
        if (!w->parent)
            return true;
        keep = FindLocked(w->parent);
        if (!keep)
            return false;
        w = keep.get();
    }
}

std::shared_ptr<Window> TopLevelLocked(const Window& window, POINT* offset)
{
    POINT o {};
    auto w = FindLocked(window.handle);
    while (w && w->parent) {
        o.x += w->rect.left;
        o.y += w->rect.top;
        w = FindLocked(w->parent);
    }
    if (offset)
        *offset = o;
    return w;
}

void InvalidateLocked(Window& window, const RECT* rect, bool erase)
{
    RECT client { 0, 0, window.rect.right - window.rect.left, window.rect.bottom - window.rect.top };
    RECT r = rect ? Intersect(*rect, client) : client;
    if (IsEmpty(r))
        return;
    AddToRegion(window.update, r);
    window.erase = window.erase || erase;
    window.queue->Wake();
    if (window.style & WS_CLIPCHILDREN)
        return;
    // The parent paints over its children, so they paint again after it.
    for (HWND child : window.children) {
        auto c = FindLocked(child);
        if (!c || !c->visible)
            continue;
        RECT part = Offset(Intersect(r, c->rect), -c->rect.left, -c->rect.top);
        if (!IsEmpty(part))
            InvalidateLocked(*c, &part, erase);
    }
}

void InvalidateTreeLocked(Window& window)
{
    InvalidateLocked(window, nullptr, true);
    for (HWND child : window.children) {
        if (auto c = FindLocked(child))
            InvalidateTreeLocked(*c);
    }
}

LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool sent)
{
    WNDPROC proc = nullptr;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (auto w = FindLocked(hwnd))
            proc = w->proc;
    }
    if (!proc)
        return 0;
    std::shared_ptr<const Observers> keep;
    if (auto o = CurrentObservers(keep); o && o->on_message)
        o->on_message(MessageRecord { hwnd, message, wParam, lParam, sent });
    return proc(hwnd, message, wParam, lParam);
}

const Observers* CurrentObservers(std::shared_ptr<const Observers>& keep)
{
    auto& hooks = TheHooks();
    std::lock_guard lock(hooks.mutex);
    keep = hooks.observers;
    return keep.get();
}

void NotifyScreenChanged()
{
    std::shared_ptr<const std::function<void()>> callback;
    {
        auto& hooks = TheHooks();
        std::lock_guard lock(hooks.mutex);
        callback = hooks.screen_changed;
    }
    if (callback && *callback)
        (*callback)();
}

void NotifyTopLevelChanged()
{
    std::shared_ptr<const std::function<void()>> callback;
    {
        auto& hooks = TheHooks();
        std::lock_guard lock(hooks.mutex);
        callback = hooks.top_level_changed;
    }
    if (callback && *callback)
        (*callback)();
}

BOOL PostForeign(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto foreign = CurrentForeign();
    if (!foreign || !foreign->post)
        return FALSE;
    return foreign->post(hwnd, message, wParam, lParam);
}

bool SendForeign(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto foreign = CurrentForeign();
    if (!foreign || !foreign->send)
        return false;
    return foreign->send(hwnd, message, wParam, lParam, result);
}

}

using namespace platform::window;
using namespace platform::window::detail;

namespace platform::window {

void SetObservers(Observers observers)
{
    auto& hooks = TheHooks();
    std::lock_guard lock(hooks.mutex);
    hooks.observers = std::make_shared<const Observers>(std::move(observers));
}

void SetForeignWindows(ForeignWindows foreign)
{
    auto& hooks = TheHooks();
    std::lock_guard lock(hooks.mutex);
    hooks.foreign = std::make_shared<const ForeignWindows>(std::move(foreign));
}

ProcessAnswer AskProcess(DWORD processId, DWORD milliseconds)
{
    auto foreign = CurrentForeign();
    if (!foreign || !foreign->ask)
        return ProcessAnswer::Absent;
    return foreign->ask(processId, milliseconds);
}

void SetScreenChangedCallback(std::function<void()> callback)
{
    auto& hooks = TheHooks();
    std::lock_guard lock(hooks.mutex);
    hooks.screen_changed = std::make_shared<const std::function<void()>>(std::move(callback));
}

void SetTopLevelChangedCallback(std::function<void()> callback)
{
    auto& hooks = TheHooks();
    std::lock_guard lock(hooks.mutex);
    hooks.top_level_changed = std::make_shared<const std::function<void()>>(std::move(callback));
}

std::vector<ScreenWindow> VisibleWindows()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<ScreenWindow> out;
    for (auto it = s.z_order.rbegin(); it != s.z_order.rend(); ++it) {
        auto w = FindLocked(*it);
        if (w && w->visible)
            out.push_back(ScreenWindow { w->handle, w->rect, w->topmost, w->title });
    }
    return out;
}

int ShowRequests(HWND hwnd)
{
    std::lock_guard lock(state().mutex);
    auto w = FindLocked(hwnd);
    return w ? w->show_requests : 0;
}

HWND WindowFromScreenPoint(POINT screen)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    for (HWND h : s.z_order) {
        auto w = FindLocked(h);
        if (!w || !w->visible)
            continue;
        const RECT& r = w->rect;
        if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom) {
            if (!w->enabled)
                return nullptr; // a window behind a modal dialog takes no input
            return DeepestChildLocked(*w, POINT { screen.x - r.left, screen.y - r.top });
        }
    }
    return nullptr;
}

}

BOOL RegisterClassW(const WNDCLASSW* windowClass)
{
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto key = UpperCase(windowClass->lpszClassName);
    if (s.classes.count(key)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    s.classes[key] = ClassInfo { windowClass->lpfnWndProc, windowClass->background };
    return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int cx, int cy,
    HWND parent, HMENU menuOrId, HINSTANCE, void* param)
{
    auto queue = CurrentQueue();
    auto& s = state();
    auto w = std::make_shared<Window>();
    {
        std::lock_guard lock(s.mutex);
        auto cls = className ? s.classes.find(UpperCase(className)) : s.classes.end();
        if (cls == s.classes.end()) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        auto parentWindow = FindLocked(parent);
        if (parent && !parentWindow) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        w->handle = reinterpret_cast<HWND>(s.next_handle);
        s.next_handle += 4; // never reused, so a stale handle stays stale
        w->thread = queue->thread;
        w->queue = queue;
        w->proc = cls->second.proc;
        w->background = cls->second.background;
        w->class_name = className;
        w->title = title ? title : u"";
        w->style = style & ~(WS_VISIBLE | WS_DISABLED);
        w->ex_style = exStyle;
        w->parent = parentWindow ? parent : nullptr;
        w->id = parentWindow ? static_cast<int>(reinterpret_cast<std::uintptr_t>(menuOrId)) : 0;
        x = ClampPosition(x);
        y = ClampPosition(y);
        w->rect = RECT { x, y, x + ClampSide(cx), y + ClampSide(cy) };
        w->enabled = (style & WS_DISABLED) == 0;
        w->topmost = !parentWindow && (exStyle & WS_EX_TOPMOST);
        if (!parentWindow)
            w->surface = std::make_shared<platform::gfx::Surface>(ClampSide(cx), ClampSide(cy));
        s.windows[reinterpret_cast<std::uintptr_t>(w->handle)] = w;
        s.creation_order.push_back(w->handle);
        if (parentWindow)
            parentWindow->children.push_back(w->handle);
        else
            PlaceOnTopLocked(s, *w);
    }
    if (!w->parent)
        NotifyTopLevelChanged();
    CREATESTRUCTW create { param, parent, w->id, ClampSide(cy), ClampSide(cx), y, x, style, title, className, exStyle };
    if (CallProcedure(w->handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create), true) == -1) {
        DestroyWindow(w->handle);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (style & WS_VISIBLE)
        ShowWindow(w->handle, SW_SHOW);
    return w->handle;
}

BOOL DestroyWindow(HWND hwnd)
{
    auto& s = state();
    std::vector<HWND> tree;
    {
        std::lock_guard lock(s.mutex);
        auto w = FindLocked(hwnd);
        if (!w || w->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (w->thread != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        CollectTreeLocked(*w, tree);
        for (HWND h : tree)
            FindLocked(h)->destroying = true;
        AddWindowDamageLocked(*w);
        w->visible = false;
    }
    NotifyScreenChanged();
    for (HWND h : tree)
        CallProcedure(h, WM_DESTROY, 0, 0, true);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        CallProcedure(*it, WM_NCDESTROY, 0, 0, true);
        std::lock_guard lock(s.mutex);
        if (auto w = FindLocked(*it))
            RemoveLocked(s, *w);
    }
    NotifyTopLevelChanged();
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    std::lock_guard lock(state().mutex);
    return FindLocked(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    std::lock_guard lock(state().mutex);
    auto w = FindLocked(hwnd);
    return w && EffectivelyVisibleLocked(*w) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    std::lock_guard lock(state().mutex);
    auto w = FindLocked(hwnd);
    return w && w->enabled ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    std::lock_guard lock(state().mutex);
    auto w = FindLocked(hwnd);
    if (!w)
        return FALSE;
    BOOL wasDisabled = w->enabled ? FALSE : TRUE;
    if (w->enabled != (enable != FALSE)) {
        w->enabled = enable != FALSE;
        InvalidateLocked(*w, nullptr, true); // controls look different when disabled
    }
    return wasDisabled;
}

BOOL ShowWindow(HWND hwnd, int command)
{
    if (auto foreign = CurrentForeign(); foreign && foreign->show && !IsWindow(hwnd))
        return foreign->show(hwnd, command);
    bool changed = false;
    BOOL wasVisible = FALSE;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        auto w = FindLocked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasVisible = w->visible ? TRUE : FALSE;
        ++w->show_requests;
        bool show = command != SW_HIDE;
        changed = w->visible != show;
        if (changed)
            AddWindowDamageLocked(*w); // the area it leaves
        w->visible = show;
        if (changed)
            AddWindowDamageLocked(*w); // the area it takes
        // What was never drawn while hidden is drawn once shown.
        if (changed && show)
            InvalidateTreeLocked(*w);
    }
    if (changed)
        NotifyScreenChanged();
    return wasVisible;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    bool reordered = false;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        auto w = FindLocked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        const RECT before = w->rect;
        const bool wasVisible = w->visible;
        const auto placeBefore = std::find(s.z_order.begin(), s.z_order.end(), hwnd) - s.z_order.begin();
        RECT r = w->rect;
        if (!(flags & SWP_NOMOVE))
            r = Offset(r, ClampPosition(x) - r.left, ClampPosition(y) - r.top);
        if (!(flags & SWP_NOSIZE)) {
            r.right = r.left + ClampSide(cx);
            r.bottom = r.top + ClampSide(cy);
        }
        bool resized = (r.right - r.left) != (w->rect.right - w->rect.left)
            || (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
        bool moved = r.left != w->rect.left || r.top != w->rect.top;
        w->rect = r;
        if (resized && !w->parent)
            w->surface = std::make_shared<platform::gfx::Surface>(r.right - r.left, r.bottom - r.top);
        if (resized || (moved && w->parent) || (!(flags & SWP_NOREDRAW) && (moved || resized)))
            InvalidateTreeLocked(*w);
        if (!w->parent && !(flags & SWP_NOZORDER)) {
            if (insertAfter == HWND_TOPMOST)
                w->topmost = true;
            else if (insertAfter == HWND_NOTOPMOST)
                w->topmost = false;
            if (insertAfter != HWND_BOTTOM) {
                PlaceOnTopLocked(s, *w);
                reordered = true;
            }
        }
        if (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))
            ++w->show_requests;
        if ((flags & SWP_SHOWWINDOW) && !w->visible) {
            w->visible = true;
            InvalidateTreeLocked(*w);
        }
        if (flags & SWP_HIDEWINDOW)
            w->visible = false;
        const bool restacked = std::find(s.z_order.begin(), s.z_order.end(), hwnd) - s.z_order.begin() != placeBefore;
        if (!w->parent && (resized || moved || restacked || wasVisible != w->visible)) {
            if (wasVisible)
                AddScreenDamage(before);
            AddWindowDamageLocked(*w);
        }
    }
    NotifyScreenChanged();
    if (reordered)
        NotifyTopLevelChanged();
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd)
{
    if (auto foreign = CurrentForeign(); foreign && foreign->bring_to_top && !IsWindow(hwnd))
        return foreign->bring_to_top(hwnd);
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL SetForegroundWindow(HWND hwnd) { return BringWindowToTop(hwnd); }

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    std::lock_guard lock(state().mutex);
    auto w = FindLocked(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = ScreenRectLocked(*w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    std::lock_guard lock(state().mutex);
    auto w = FindLocked(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = RECT { 0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top };
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    RECT r;
    if (!point || !GetWindowRect(hwnd, &r))
        return FALSE;
    point->x -= r.left;
    point->y -= r.top;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    RECT r;
    if (!point || !GetWindowRect(hwnd, &r))
        return FALSE;
    point->x += r.left;
    point->y += r.top;
    return TRUE;
}

HWND GetParent(HWND hwnd)
{
    std::lock_guard lock(state().mutex);
    auto w = FindLocked(hwnd);
    return w ? w->parent : nullptr;
}

HWND GetDlgItem(HWND dialog, int id)
{
    std::lock_guard lock(state().mutex);
    auto w = FindLocked(dialog);
    if (!w)
        return nullptr;
    for (HWND child : w->children) {
        auto c = FindLocked(child);
        if (c && c->id == id)
            return child;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    std::lock_guard lock(state().mutex);
    auto w = FindLocked(hwnd);
    return w ? w->id : 0;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
    std::lock_guard lock(state().mutex);
    auto w = FindLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->style | (w->visible ? WS_VISIBLE : 0) | (w->enabled ? 0 : WS_DISABLED));
    case GWL_ID:
        return w->id;
    case GWLP_USERDATA:
        return w->user;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    std::lock_guard lock(state().mutex);
    auto w = FindLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR previous = 0;
    switch (index) {
    case GWL_STYLE:
        previous = static_cast<LONG_PTR>(w->style);
        w->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_DISABLED);
        break;
    case GWL_ID:
        previous = w->id;
        w->id = static_cast<int>(value);
        break;
    case GWLP_USERDATA:
        previous = w->user;
        w->user = value;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        break;
    }
    return previous;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    {
        std::lock_guard lock(state().mutex);
        auto w = FindLocked(hwnd);
        if (!w)
            return FALSE;
        w->title = text ? text : u"";
        if (w->parent) {
            InvalidateLocked(*w, nullptr, true); // a control shows its text
            return TRUE;
        }
    }
    NotifyTopLevelChanged();
    return TRUE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    std::lock_guard lock(state().mutex);
    auto w = FindLocked(hwnd);
    if (!w) {
        buffer[0] = 0;
        return 0;
    }
    auto count = std::min<std::size_t>(w->title.size(), static_cast<std::size_t>(capacity - 1));
    std::copy_n(w->title.begin(), count, buffer);
    buffer[count] = 0;
    return static_cast<int>(count);
}

int GetWindowTextLengthW(HWND hwnd)
{
    std::lock_guard lock(state().mutex);
    auto w = FindLocked(hwnd);
    return w ? static_cast<int>(w->title.size()) : 0;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR title)
{
    std::optional<std::u16string> wantClass, wantTitle;
    if (className)
        wantClass = UpperCase(className);
    if (title)
        wantTitle = UpperCase(title);
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        for (HWND h : s.z_order) {
            auto w = FindLocked(h);
            if (!w)
                continue;
            if (wantClass && UpperCase(w->class_name) != *wantClass)
                continue;
            if (wantTitle && UpperCase(w->title) != *wantTitle)
                continue;
            return h;
        }
    }
    auto foreign = CurrentForeign();
    if (foreign && foreign->find) {
        std::u16string c = className ? className : u"", t = title ? title : u"";
        return foreign->find(className ? &c : nullptr, title ? &t : nullptr);
    }
    return nullptr;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM parameter)
{
    if (!callback)
        return FALSE;
    std::vector<HWND> windows;
    {
        std::lock_guard lock(state().mutex);
        windows = state().z_order;
    }
    for (HWND h : windows) {
        if (IsWindow(h) && !callback(h, parameter))
            return TRUE;
    }
    auto foreign = CurrentForeign();
    if (foreign && foreign->list) {
        for (HWND h : foreign->list()) {
            if (!callback(h, parameter))
                break;
        }
    }
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId)
{
    {
        std::lock_guard lock(state().mutex);
        if (auto w = FindLocked(hwnd)) {
            if (processId)
                *processId = GetCurrentProcessId();
            return w->thread;
        }
    }
    auto foreign = CurrentForeign();
    if (foreign && foreign->owner)
        return foreign->owner(hwnd, processId);
    if (processId)
        *processId = 0;
    return 0;
}
