// A text set-up on a target DC (Arial font, transparent background, colour,
// alignment) that puts the target back as it was when it ends.
#pragma once

#include "platform/afx/CDC.h"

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
