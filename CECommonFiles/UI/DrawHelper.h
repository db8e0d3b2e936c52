// Scope helpers of every painter: a bitmap selected into a temporary memory DC
// for one copy, and a text set-up (Arial font, transparent background, colour,
// alignment) that puts the target back as it was when it ends.
#pragma once

#include "platform/afx/CDC.h"

#include <string_view>

// Pixels of this colour are left out by the keyed copies (red 0x72, green 0xFF, blue 0).
inline constexpr COLORREF kTransparentColour = 0x00FF72;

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
    virtual ~CDrawTextContext();
    CDrawTextContext(const CDrawTextContext&) = delete;
    CDrawTextContext& operator=(const CDrawTextContext&) = delete;

    CDC* GetDC() { return &m_DC; }

private:
    static constexpr BYTE kQuality = 5; // CLEARTYPE_QUALITY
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
// The same, keyed on kTransparentColour.
void DrawSpriteFrame(CDC* pDC, CBitmap* pBitmap, const RECT& rect, POINT source = {});
// Arial text clipped to `rect`: at its left, centre (TA_CENTER) or right
// (TA_RIGHT) edge, at its top.
void DrawTextInRect(
    CDC* pDC, std::u16string_view text, const RECT& rect, int height, int weight, UINT alignment, COLORREF colour);
