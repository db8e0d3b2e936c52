// The `drawn` artwork: what each row of a bitmaps.tsv says it shows, drawn
// with Cairo at the row's size, frames and bit depth, in one palette for
// every program (a dark ground, light text, one accent, green lamps).
//
// Keyed rows leave the key colour around what they show and nowhere else:
// edges are smoothed against the screen colour, never against the key.
#pragma once

#include "tools/velka-art/Sheet.h"

#include <string>

namespace velka::art {

// Colours of the palette, as pixels (0xRRGGBB).
inline constexpr Pixel kScreen = 0x12171D; // what keyed pictures sit on
inline constexpr Pixel kPanel = 0x1E2630;
inline constexpr Pixel kAccent = 0xFF8A1E;
inline constexpr Pixel kText = 0xECEFF3;

// The picture of `sheet` (which must be Described()).
platform::gfx::Surface Draw(const Sheet& sheet);

// `text` alone, as a digit or label frame of `width` x `height` shows it
// (light text over kScreen, without a key, in its part of the frame when
// the text names one): what the frames are checked against.
platform::gfx::Surface DrawGlyphs(const std::string& text, int width, int height);

}
