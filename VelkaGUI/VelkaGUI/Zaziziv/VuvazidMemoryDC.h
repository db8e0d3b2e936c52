// The per-paint double buffer: a memory DC with a bitmap of cx x cy,
// compatible with the paint DC. Painters draw into GetDC(); the destructor
// copies all of it to the target at (0, 0) in one blit and frees both.
#pragma once

#include "platform/afx/CDC.h"

#include <vector>

class CVuvazidMemoryDC {
public:
    CVuvazidMemoryDC(HDC target, int cx, int cy);
    virtual ~CVuvazidMemoryDC();
    CVuvazidMemoryDC(const CVuvazidMemoryDC&) = delete;
    CVuvazidMemoryDC& operator=(const CVuvazidMemoryDC&) = delete;

    // Null when the buffer could not be made (nothing is then copied).
    CDC* GetDC() { return m_hMemDC ? &m_MemDC : nullptr; }
    HDC GetSafeHdc() const { return m_hMemDC; }
    // Limits the painters to `region` (buffer coordinates).
    BOOL Clip(const std::vector<RECT>& region);

private:
    CDC m_MemDC; // attached to m_hMemDC
    HDC m_hTarget { nullptr }; // not owned
    HDC m_hMemDC { nullptr }; // owned
    HBITMAP m_hBitmap { nullptr }; // owned
    HGDIOBJ m_hOldBitmap { nullptr };
    int m_cx { 0 };
    int m_cy { 0 };
};
