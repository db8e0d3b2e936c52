// Rectangle lists for update regions and paint clips.
#include "platform/window/WindowState.h"

#include <algorithm>

namespace platform::window::detail {

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom) };
    return IsEmpty(r) ? RECT {} : r;
}

RECT Offset(RECT r, LONG dx, LONG dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

bool Contains(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

// Keeps the list short: a rectangle inside one already there adds nothing, and
// the ones it covers are dropped. Overlaps that neither covers stay as they are.
void AddToRegion(std::vector<RECT>& region, const RECT& rect)
{
    if (IsEmpty(rect))
        return;
    for (const auto& r : region) {
        if (Contains(r, rect))
            return;
    }
    std::erase_if(region, [&](const RECT& r) { return Contains(rect, r); });
    // Room for what a screen's fields invalidate between two paints, made
    // once: a list that grows a little at a time would allocate now and then
    // for as long as the window lives (it keeps its room across paints).
    constexpr std::size_t kRoom = 32;
    if (region.capacity() < kRoom)
        region.reserve(kRoom);
    region.push_back(rect);
}

//   +-----------------+
//   |      top        |
//   +----+------+-----+
//   |left| cut  |right|
//   +----+------+-----+
//   |     bottom      |
//   +-----------------+
void Subtract(const RECT& from, const RECT& cut, std::vector<RECT>& out)
{
    RECT overlap = Intersect(from, cut);
    if (IsEmpty(overlap)) {
        if (!IsEmpty(from))
            out.push_back(from);
        return;
    }
    RECT parts[] = {
        { from.left, from.top, from.right, overlap.top },
        { from.left, overlap.top, overlap.left, overlap.bottom },
        { overlap.right, overlap.top, from.right, overlap.bottom },
        { from.left, overlap.bottom, from.right, from.bottom },
    };
    for (const auto& p : parts) {
        if (!IsEmpty(p))
            out.push_back(p);
    }
}

RECT Bounds(const std::vector<RECT>& region)
{
    if (region.empty())
        return RECT {};
    RECT b = region.front();
    for (const auto& r : region) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

}
