// Update regions, paint and window DCs, and the default window procedure.
#include "platform/Sync.h"
#include "platform/graphics/Gdi.h"
#include "platform/window/ScreenDamage.h"
#include "platform/window/WindowState.h"

#include <algorithm>

using namespace platform;
using namespace platform::window;
using namespace platform::window::detail;

namespace {

// Where a window may draw in its top-level surface: its rectangle cut by
// every ancestor's client area.
RECT VisibleAreaLocked(const Window& w, POINT offset)
{
    // The window's own rectangle, already in surface coordinates: offset is where its top-left
    // corner falls in the top-level surface.
    RECT area { offset.x, offset.y, offset.x + (w.rect.right - w.rect.left), offset.y + (w.rect.bottom - w.rect.top) };
    POINT o = offset;
    auto child = FindLocked(w.handle);
    // Walks up from the window to its top-level ancestor. A rect is relative to its parent, so
    // taking a child's left and top from its origin gives the parent's origin. With the window at
    // (30, 20) in the surface and its rect starting at (10, 5), the parent starts at (20, 15).
    // Each step cuts the area by that parent's extent, so the result can end up empty.
    for (auto p = FindLocked(w.parent); p; p = FindLocked(p->parent)) {
        o.x -= child->rect.left;
        o.y -= child->rect.top;
        area = Intersect(
            area, RECT { o.x, o.y, o.x + (p->rect.right - p->rect.left), o.y + (p->rect.bottom - p->rect.top) });
        child = p;
    }
    return area;
}

// What a DC is built from. A null surface means the window has no top-level to draw in, and
// callers then hand out no DC. The clip is in surface coordinates, while origin is where the
// window's client (0, 0) falls in that surface.
struct PaintTarget {
    std::shared_ptr<gfx::Surface> surface;
    POINT origin {};
    std::vector<RECT> clip;
};

// The surface and clip for drawing `region` (client coordinates) of a window,
// without its visible children's areas when asked (WS_CLIPCHILDREN).
PaintTarget TargetLocked(const Window& w, const std::vector<RECT>& region, bool excludeChildren)
{
    PaintTarget target;
    auto top = TopLevelLocked(w, &target.origin);
    if (!top)
        return target;
    target.surface = top->surface;
    RECT area = VisibleAreaLocked(w, target.origin);
    // Moves each rectangle from client to surface coordinates before cutting it. Empty results are
    // dropped, so a window wholly outside its ancestors gets an empty clip but still has a
    // surface.
    for (const auto& r : region) {
        RECT clipped = Intersect(Offset(r, target.origin.x, target.origin.y), area);
        if (!IsEmpty(clipped))
            target.clip.push_back(clipped);
    }
    if (!excludeChildren)
        return target;
    // Every visible child takes its rectangle out of all the pieces left so far. A 100 by 100 clip
    // with a child at (20, 20)-(40, 40) becomes the pieces around that square. Hidden children cut
    // nothing, so the parent paints where they would be.
    for (HWND child : w.children) {
        auto c = FindLocked(child);
        if (!c || !c->visible)
            continue;
        RECT cut = Offset(c->rect, target.origin.x, target.origin.y);
        std::vector<RECT> next;
        for (const auto& r : target.clip)
            Subtract(r, cut, next);
        target.clip = std::move(next);
    }
    return target;
}

// What a paint of `region` (client coordinates) changed on the screen.
void AddPaintDamage(HWND hwnd, const std::vector<RECT>& region)
{
    std::lock_guard lock(state().mutex);
    auto w = FindLocked(hwnd);
    POINT offset {};
    auto top = w ? TopLevelLocked(*w, &offset) : nullptr;
    if (!top || !top->visible)
        return;
    // Client coordinates plus the offset in the surface plus the top-level's screen position give
    // screen coordinates. The cut to the top-level's rectangle keeps damage from reaching beyond
    // the window.
    for (const auto& r : region)
        AddScreenDamage(Intersect(Offset(r, offset.x + top->rect.left, offset.y + top->rect.top), top->rect));
}

std::shared_ptr<gfx::Surface> ScreenScratch()
{
    // One surface shared by all DCs for the null window. Drawing on it does not reach any window's
    // surface, and ReleaseDC records no damage for it.
    static auto surface = std::make_shared<gfx::Surface>(kScreenWidth, kScreenHeight);
    return surface;
}

}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    std::vector<HWND> targets;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (hwnd) {
            auto w = FindLocked(hwnd);
            if (!w) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
            InvalidateLocked(*w, rect, erase != FALSE);
        } else {
            // A null window means every top-level window together with its tree.
            for (HWND h : s.z_order) {
                if (auto w = FindLocked(h))
                    InvalidateTreeLocked(*w);
            }
        }
    }
    // Observers run after the lock is released: the mutex is not recursive, so one that called
    // back into this API would otherwise deadlock.
    std::shared_ptr<const Observers> keep;
    if (auto o = CurrentObservers(keep); o && o->on_invalidate) {
        InvalidateRecord record { hwnd, rect == nullptr, rect ? *rect : RECT {}, erase, GetCurrentThreadId() };
        o->on_invalidate(record);
    }
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    std::lock_guard lock(state().mutex);
    auto w = FindLocked(hwnd);
    if (!w)
        return FALSE;
    // Without a rectangle the whole window counts as painted, and a pending background erase is
    // dropped too.
    if (!rect) {
        w->update.clear();
        w->erase = false;
        return TRUE;
    }
    std::vector<RECT> rest;
    // Only the parts outside the rectangle stay invalid. An update of (0, 0)-(10, 10) validated
    // with (0, 0)-(10, 4) leaves (0, 4)-(10, 10).
    for (const auto& r : w->update)
        Subtract(r, *rect, rest);
    w->update = std::move(rest);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL)
{
    std::lock_guard lock(state().mutex);
    auto w = FindLocked(hwnd);
    if (!w)
        return FALSE;
    // The bounding box of the list, which may cover valid areas between its rectangles. The list
    // itself is left as it is, unlike in BeginPaint.
    if (rect)
        *rect = Bounds(w->update);
    return w->update.empty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    {
        std::lock_guard lock(state().mutex);
        auto w = FindLocked(hwnd);
        if (!w)
            return FALSE;
        if (w->update.empty() || !EffectivelyVisibleLocked(*w))
            return TRUE;
    }
    // Sent with the lock released, because the procedure will normally call BeginPaint, which
    // takes the same mutex. Being sent, it overtakes whatever is still posted.
    SendMessageW(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    if (!paint)
        return nullptr;
    PaintTarget target;
    bool erase = false;
    {
        std::lock_guard lock(state().mutex);
        auto w = FindLocked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Copied, not moved: the window keeps its list's room, so whatever
        // invalidates next (a handler on another thread) adds without allocating.
        paint->region.assign(w->update.begin(), w->update.end());
        // Cleared before any drawing, under the same lock as the copy: an area invalidated while
        // the handler paints joins the emptied list and brings another WM_PAINT instead of being
        // lost.
        w->update.clear();
        erase = w->erase;
        w->erase = false;
        target = TargetLocked(*w, paint->region, (w->style & WS_CLIPCHILDREN) != 0);
    }
    paint->rcPaint = Bounds(paint->region);
    paint->hdc = target.surface ? gfx::CreateSurfaceDC(target.surface, target.origin, std::move(target.clip)) : nullptr;
    paint->fErase = FALSE;
    // Needs the DC, which goes along as wParam, and an unlocked mutex. A nonzero answer means the
    // background was erased; after a zero, fErase tells the painter to do it itself.
    if (erase && paint->hdc)
        paint->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) ? FALSE : TRUE;
    return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    if (!paint)
        return FALSE;
    if (paint->hdc) {
        DeleteDC(paint->hdc);
        // Damage is recorded before NotifyScreenChanged below, since the output composes only what
        // is marked as changed.
        AddPaintDamage(hwnd, paint->region);
    }
    std::shared_ptr<const Observers> keep;
    if (auto o = CurrentObservers(keep); o && o->on_end_paint)
        o->on_end_paint(PaintRecord { hwnd, paint->region, Now() });
    NotifyScreenChanged();
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    if (!hwnd)
        return gfx::CreateSurfaceDC(ScreenScratch(), POINT {}, { RECT { 0, 0, kScreenWidth, kScreenHeight } });
    PaintTarget target;
    {
        std::lock_guard lock(state().mutex);
        auto w = FindLocked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        RECT client { 0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top };
        // The whole client area, whatever the update region says, and children are not cut out.
        // The update region stays pending.
        target = TargetLocked(*w, { client }, false);
    }
    if (!target.surface)
        return nullptr;
    return gfx::CreateSurfaceDC(target.surface, target.origin, std::move(target.clip));
}

int ReleaseDC(HWND hwnd, HDC hdc)
{
    if (!hdc || !DeleteDC(hdc))
        return 0;
    // A window DC may have drawn anywhere in the client area.
    if (hwnd) {
        RECT client {};
        if (GetClientRect(hwnd, &client))
            AddPaintDamage(hwnd, { client });
    }
    return 1;
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // The pair empties the update region and erases the background if that is due. Without it
    // Retrieve would find the same window again and return WM_PAINT endlessly.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        COLORREF background = 0;
        RECT client {};
        {
            std::lock_guard lock(state().mutex);
            auto w = FindLocked(hwnd);
            if (!w)
                return 0;
            background = w->background;
            client = RECT { 0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top };
        }
        HBRUSH brush = CreateSolidBrush(background);
        // Fills the whole client area, but the DC's clip confines it to the region being painted.
        // The 1 returned below makes BeginPaint clear fErase.
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        DeleteObject(brush);
        return 1;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SETTEXT:
        return SetWindowTextW(hwnd, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT:
        return GetWindowTextW(hwnd, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return GetWindowTextLengthW(hwnd);
    default:
        return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}
