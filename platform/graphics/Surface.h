// A 32-bit pixel surface: what bitmaps, windows and the screen are drawn into.
//
//   pixels: row 0 first, each row `pitch` pixels apart (pitch >= width)
//   +---------------- pitch -----------------+
//   | width pixels of 0x00RRGGBB   | padding |
//   +----------------------------------------+
//
// COLORREF is 0x00BBGGRR; surfaces hold 0x00RRGGBB, so convert at the edge.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <vector>

namespace platform::gfx {

using Pixel = std::uint32_t; // 0x00RRGGBB

constexpr Pixel PixelFromColorRef(COLORREF colour)
{
    return (static_cast<Pixel>(GetRValue(colour)) << 16) | (static_cast<Pixel>(GetGValue(colour)) << 8)
        | GetBValue(colour);
}
constexpr COLORREF ColorRefFromPixel(Pixel pixel)
{
    return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel));
}

// Largest side a surface may have; bigger requests fail instead of overflowing.
inline constexpr int kMaxSurfaceSide = 16384;

struct Surface {
    int width { 0 };
    int height { 0 };
    int pitch { 0 }; // in pixels
    std::vector<Pixel> pixels;

    Surface() = default;
    // Sizes outside 0..kMaxSurfaceSide give an empty surface.
    Surface(int width, int height, Pixel fill = 0);

    bool Empty() const { return width <= 0 || height <= 0; }
    Pixel* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch); }
    const Pixel* Row(int y) const
    {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
    }
    // Unchecked: callers clip first.
    Pixel At(int x, int y) const { return Row(y)[x]; }
    RECT Bounds() const { return RECT { 0, 0, width, height }; }
};

}
