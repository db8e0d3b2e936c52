// The paints' double buffer: a memory DC with a bitmap, made once (Create,
// from Init) and reused by every paint, so a paint allocates nothing. Begin
// limits the painters to the paint's region and clears it to black, as a
// fresh bitmap is; End copies the region to the target at (0, 0).
#pragma once

#include "platform/afx/CDC.h"

#include <vector>

class CVuvazidMemoryDC {
public:
    CVuvazidMemoryDC() = default;
    virtual ~CVuvazidMemoryDC();
    CVuvazidMemoryDC(const CVuvazidMemoryDC&) = delete;
    CVuvazidMemoryDC& operator=(const CVuvazidMemoryDC&) = delete;

    // Makes the bitmap at least cx x cy (a smaller one is made anew). FALSE
    // when it could not be made; the buffer is then empty.
    BOOL Create(int cx, int cy);
    void Free();

    // One paint of cx x cy pixels onto `target`, limited to `region` (buffer
    // coordinates). FALSE, and nothing to draw, without a buffer.
    BOOL Begin(HDC target, int cx, int cy, const std::vector<RECT>& region);
    // Copies what Begin let the painters draw to the target. The paint DC is
    // clipped to the same region, so the pixels outside it never reached the
    // screen when the whole buffer was copied either.
    void End();

    // Null when there is no buffer.
    CDC* GetDC() { return m_hMemDC ? &m_MemDC : nullptr; }
    HDC GetSafeHdc() const { return m_hMemDC; }

private:
    CDC m_MemDC; // attached to m_hMemDC
    HDC m_hTarget { nullptr }; // not owned; set from Begin to End
    HDC m_hMemDC { nullptr }; // owned
    HBITMAP m_hBitmap { nullptr }; // owned
    HGDIOBJ m_hOldBitmap { nullptr };
    int m_cx { 0 }; // the bitmap's size
    int m_cy { 0 };
    // A fresh DC's state, put back at each Begin.
    HGDIOBJ m_hFont { nullptr };
    HGDIOBJ m_hPen { nullptr };
    HGDIOBJ m_hBrush { nullptr };
    UINT m_nAlign { 0 };
    int m_nBkMode { 0 };
    COLORREF m_crText { 0 };
    COLORREF m_crBk { 0 };
    std::vector<RECT> m_clip; // this paint's region within cx x cy; kept for its capacity
};
