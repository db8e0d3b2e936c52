// Pixel loops on surfaces. Every operation clips first (to the surface and to
// one clip rectangle, both half-open), returns early when nothing is left,
// then runs rows stepping by the pitch.
#pragma once

#include "platform/graphics/Surface.h"

#include <cstdint>
#include <vector>

namespace platform::gfx {

bool IsEmpty(const RECT& rect);
RECT Intersect(const RECT& a, const RECT& b);
RECT Offset(const RECT& rect, int dx, int dy);
// The smallest rectangle covering both (an empty one is ignored).
RECT Union(const RECT& a, const RECT& b);
// Overlapping rectangles made disjoint, empty ones dropped (same coverage).
std::vector<RECT> Disjoint(const std::vector<RECT>& rects);
// The same into `result`, reusing its room.
void Disjoint(const std::vector<RECT>& rects, std::vector<RECT>& result);

void Fill(Surface& surface, RECT rect, Pixel colour, const RECT& clip);

// Copies `source` (a rectangle of `from`) to `at` on `to`. The part of the
// source rectangle that leaves `from` is not copied, and the destination
// shifts with it. `to` and `from` may be the same surface.
void Copy(Surface& to, POINT at, const Surface& from, RECT source, const RECT& clip);
// As Copy, skipping source pixels equal to `key` (all 24 bits).
void CopyKeyed(Surface& to, POINT at, const Surface& from, RECT source, Pixel key, const RECT& clip);

// Coverage mask (0 = none, 255 = full) blended in `colour` at `at`.
struct Mask {
    const std::uint8_t* bits { nullptr };
    int width { 0 };
    int height { 0 };
    int pitch { 0 };
};
void BlendMask(Surface& surface, POINT at, const Mask& mask, Pixel colour, const RECT& clip);

}
