// The painters' drawing idioms, each through one scope helper: bitmap frames
// (opaque or keyed), clipped texts and lines.
#pragma once

#include "CECommonFiles/UI/DrawBitmapDC.h"
#include "CECommonFiles/UI/DrawTextContext.h"
#include "platform/afx/CDC.h"

#include <string_view>

// Pixels of this colour are left out by the keyed copies (red 0x72, green 0xFF, blue 0).
inline constexpr COLORREF kTransparentColour = 0x00FF72;
inline constexpr COLORREF kWhite = RGB(255, 255, 255);

// The painters' idioms, each through one helper object.
// A frame of `bitmap` (source offset `source`) copied opaque into `rect`.
void DrawBitmapFrame(CDC* pDC, CBitmap* pBitmap, const RECT& rect, POINT source = {});
// The same, keyed on `key`.
void DrawSpriteFrame(
    CDC* pDC, CBitmap* pBitmap, const RECT& rect, POINT source = {}, COLORREF key = kTransparentColour);
// Arial text clipped to `rect`: at its left, centre (TA_CENTER) or right
// (TA_RIGHT) edge, at its top.
void DrawTextInRect(
    CDC* pDC, std::u16string_view text, const RECT& rect, int height, int weight, UINT alignment, COLORREF colour);
void DrawTextInRect(CDC* pDC, std::u16string_view text, const RECT& rect, const TextStyle& style);

// One straight line from (x1, y1) to (x2, y2) with a pen of `style`
// (PS_SOLID, PS_DOT) and `width` in `colour`, over a white brush; the
// previous pen and brush are put back.
void DrawLine(CDC* pDC, int style, int x1, int y1, int x2, int y2, int width, COLORREF colour);
