// A bitmap selected into a temporary memory DC compatible with the target,
// for one copy; the previous object is put back and the DC freed at the end.
#pragma once

#include "platform/afx/CDC.h"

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
