/*
 * Pairs each cell with the character at the same index and draws one glyph for it, stopping at the
 * shorter of the two.
 */
#include "CECommonFiles/UI/DigitCells.h"

#include <algorithm>

void DrawDigitCells(CDC* pDC, CBitmap* sheet, std::span<const RECT> cells, std::u16string_view text,
    std::initializer_list<std::size_t> separators, int separatorGlyph)
{
    if (cells.empty())
        return;
    for (std::size_t i = 0; i < cells.size() && i < text.size(); ++i) {
        const bool separator = std::find(separators.begin(), separators.end(), i) != separators.end();
        const int glyph = separator ? separatorGlyph : DigitGlyph(text[i]);
        // With a first cell 10 wide, the digit 7 is copied from x = 70.
        DrawSpriteFrame(pDC, sheet, cells[i], GlyphSource(cells[0], glyph));
    }
}
