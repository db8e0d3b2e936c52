// Numbers drawn as sprites: a digit sheet holds its glyphs side by side
// (glyph g at source x = g times the glyph width), a frame sheet its frames
// one under the other (frame f at source y = f times the frame height).
#pragma once

#include "CECommonFiles/UI/DrawHelper.h"
#include "CECommonFiles/UI/LayoutRect.h"

#include <initializer_list>
#include <span>
#include <string_view>

// Glyph `glyph` of a sheet whose glyphs are as wide as `cell`.
constexpr POINT GlyphSource(const RECT& cell, int glyph) { return POINT { glyph * WidthOf(cell), 0 }; }
// Frame `frame` of a sheet whose frames are as high as `rect`.
constexpr POINT FrameSource(const RECT& rect, int frame) { return POINT { 0, frame * HeightOf(rect) }; }
// A character's glyph: a digit its value, anything else 0.
constexpr int DigitGlyph(char16_t c) { return c >= u'0' && c <= u'9' ? c - u'0' : 0; }

// The characters of `text` as keyed glyphs of `sheet`, one per cell, in the
// cells' order; the places listed in `separators` show `separatorGlyph`
// whatever their character. Cells past the text's end keep what is under
// them. Glyphs are as wide as the first cell.
void DrawDigitCells(CDC* pDC, CBitmap* sheet, std::span<const RECT> cells, std::u16string_view text,
    std::initializer_list<std::size_t> separators = {}, int separatorGlyph = 0);
