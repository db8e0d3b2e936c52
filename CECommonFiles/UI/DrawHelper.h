// Scope helpers of every painter: a bitmap selected into a temporary memory DC
// for one copy, and a text set-up (Arial font, transparent background, colour,
// alignment) that puts the target back as it was when it ends.
#pragma once

#include "platform/afx/CDC.h"

#include <string_view>

// Pixels of this colour are left out by the keyed copies (red 0x72, green 0xFF, blue 0).
inline constexpr COLORREF kTransparentColour = 0x00FF72;

// How a text context makes its Arial font beyond height, width and weight.
// Tavrin's painters use the default; VelkaGUI's build asks for character set
// 0 and the default quality.
struct TextFont {
    BYTE charSet { DEFAULT_CHARSET };
    BYTE quality { CLEARTYPE_QUALITY };
};

// One text of the painters: font height, width (0: the face's own) and
// weight, the alignment (TA_LEFT, TA_CENTER or TA_RIGHT), the colour and
// the font's character set and quality.
struct TextStyle {
    int height { 0 };
    int width { 0 };
    int weight { 400 };
    UINT alignment { TA_LEFT };
    COLORREF colour { 0 };
    TextFont font {};
};

class CDrawBitmapDC {
public:
    CDrawBitmapDC(CDC* pDC, CBitmap* pBitmap);
    virtual ~CDrawBitmapDC();
    CDrawBitmapDC(const CDrawBitmapDC&) = delete;
    CDrawBitmapDC& operator=(const CDrawBitmapDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }

private:
    HDC m_hDC { nullptr }; // owned
    HGDIOBJ m_hOldObject { nullptr }; // not owned
};

class CDrawTextContext {
public:
    // TA_LEFT, whatever the target had.
    CDrawTextContext(CDC* pDC, int height, int width, int weight, COLORREF colour);
    CDrawTextContext(CDC* pDC, int height, int width, int weight, UINT alignment, COLORREF colour);
    CDrawTextContext(CDC* pDC, const TextStyle& style);
    virtual ~CDrawTextContext();
    CDrawTextContext(const CDrawTextContext&) = delete;
    CDrawTextContext& operator=(const CDrawTextContext&) = delete;

    CDC* GetDC() { return &m_DC; }

private:
    static constexpr BYTE kPitchAndFamily = 0x20; // FF_SWISS | DEFAULT_PITCH

    CDC* m_pTargetDC { nullptr }; // not owned
    CDC m_DC; // attached to the target's handle, never owns it
    CFont m_Font;
    CFont* m_pOldFont { nullptr };
    COLORREF m_OldTextColour { 0 };
    int m_nOldBkMode { 0 };
    UINT m_nOldTextAlign { 0 };
};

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
