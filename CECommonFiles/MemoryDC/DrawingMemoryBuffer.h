// An off-screen drawing buffer: a memory DC with a bitmap of its own, filled
// with one colour. Frames are composed here and reach a window in one copy.
#pragma once

#include "platform/afx/CDC.h"

class CDrawingMemoryBuffer {
public:
    CDrawingMemoryBuffer();
    virtual ~CDrawingMemoryBuffer();
    CDrawingMemoryBuffer(const CDrawingMemoryBuffer&) = delete;
    CDrawingMemoryBuffer& operator=(const CDrawingMemoryBuffer&) = delete;

    // (Re)creates the buffer compatible with `pDC`, cx x cy, filled with `colour`.
    BOOL Create(CDC* pDC, int cx, int cy, COLORREF colour);
    // Create at the virtual screen's size.
    BOOL CreateScreenSized(CDC* pDC, COLORREF colour);
    // Safe on an empty buffer and more than once.
    void Destroy();
    // Fills (0, 0) - (width, height) with the fill colour.
    void Clear();
    // Null until created (also after a failed Create that made no DC).
    CDC* GetDC();

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    COLORREF GetFillColour() const { return m_FillColour; }
    CBitmap* GetBitmap() { return &m_Bitmap; }

private:
    static constexpr int kInitialSide = 10;
    static constexpr COLORREF kInitialFill = 0xFFFFFF;

    CDC m_MemDC;
    CBitmap m_Bitmap;
    CBitmap* m_pOldBitmap { nullptr }; // not owned
    int m_nWidth { kInitialSide };
    int m_nHeight { kInitialSide };
    COLORREF m_FillColour { kInitialFill };
};
