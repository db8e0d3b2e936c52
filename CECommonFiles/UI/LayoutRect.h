// Layout rectangles as a top-left point and a size, half-open
// (right = x + width), usable in constant expressions so the programs'
// layouts are built before anything runs.
#pragma once

#include "platform/Types.h"

#include <array>
#include <cstddef>

constexpr RECT MakeRect(LONG x, LONG y, LONG cx, LONG cy) { return RECT { x, y, x + cx, y + cy }; }

// n equal members stepping by (dx, dy).
template <std::size_t N>
constexpr std::array<RECT, N> MakeRow(LONG x, LONG y, LONG cx, LONG cy, LONG dx, LONG dy)
{
    std::array<RECT, N> out {};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = MakeRect(x + static_cast<LONG>(i) * dx, y + static_cast<LONG>(i) * dy, cx, cy);
    return out;
}

constexpr LONG WidthOf(const RECT& rect) { return rect.right - rect.left; }
constexpr LONG HeightOf(const RECT& rect) { return rect.bottom - rect.top; }
