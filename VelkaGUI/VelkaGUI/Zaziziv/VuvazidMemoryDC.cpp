#include "VelkaGUI/VelkaGUI/Zaziziv/VuvazidMemoryDC.h"

#include "platform/graphics/Gdi.h"

CVuvazidMemoryDC::CVuvazidMemoryDC(HDC target, int cx, int cy)
    : m_hTarget(target)
    , m_cx(cx)
    , m_cy(cy)
{
    m_hMemDC = ::CreateCompatibleDC(target);
    if (!m_hMemDC)
        return;
    m_hBitmap = ::CreateCompatibleBitmap(target, cx, cy);
    m_hOldBitmap = m_hBitmap ? ::SelectObject(m_hMemDC, m_hBitmap) : nullptr;
    if (!m_hOldBitmap) {
        if (m_hBitmap)
            ::DeleteObject(m_hBitmap);
        ::DeleteDC(m_hMemDC);
        m_hBitmap = nullptr;
        m_hMemDC = nullptr;
        return;
    }
    m_MemDC.Attach(m_hMemDC);
}

CVuvazidMemoryDC::~CVuvazidMemoryDC()
{
    if (!m_hMemDC)
        return;
    platform::gfx::ResetClip(m_hMemDC);
    ::BitBlt(m_hTarget, 0, 0, m_cx, m_cy, m_hMemDC, 0, 0, SRCCOPY);
    ::SelectObject(m_hMemDC, m_hOldBitmap);
    ::DeleteObject(m_hBitmap);
    m_MemDC.Detach();
    ::DeleteDC(m_hMemDC);
}

BOOL CVuvazidMemoryDC::Clip(const std::vector<RECT>& region)
{
    return m_hMemDC ? platform::gfx::SelectClipRects(m_hMemDC, region) : FALSE;
}
