#include "VelkaGUI/VelkaGUI/Zaziziv/VuvazidMemoryDC.h"

#include "platform/graphics/Gdi.h"

#include <algorithm>

namespace {

// Room for the update regions of a paint without growing while painting.
constexpr std::size_t kClipCapacity = 64;

}

CVuvazidMemoryDC::~CVuvazidMemoryDC() { Free(); }

BOOL CVuvazidMemoryDC::Create(int cx, int cy)
{
    if (m_hMemDC && cx <= m_cx && cy <= m_cy)
        return TRUE;
    Free();
    m_hMemDC = ::CreateCompatibleDC(nullptr);
    if (!m_hMemDC)
        return FALSE;
    m_hBitmap = ::CreateCompatibleBitmap(m_hMemDC, cx, cy);
    m_hOldBitmap = m_hBitmap ? ::SelectObject(m_hMemDC, m_hBitmap) : nullptr;
    if (!m_hOldBitmap) {
        if (m_hBitmap)
            ::DeleteObject(m_hBitmap);
        ::DeleteDC(m_hMemDC);
        m_hBitmap = nullptr;
        m_hMemDC = nullptr;
        return FALSE;
    }
    m_MemDC.Attach(m_hMemDC);
    m_hFont = ::GetCurrentObject(m_hMemDC, OBJ_FONT);
    m_hPen = ::GetCurrentObject(m_hMemDC, OBJ_PEN);
    m_hBrush = ::GetCurrentObject(m_hMemDC, OBJ_BRUSH);
    m_nAlign = ::GetTextAlign(m_hMemDC);
    m_nBkMode = ::GetBkMode(m_hMemDC);
    m_crText = ::GetTextColor(m_hMemDC);
    m_crBk = ::GetBkColor(m_hMemDC);
    m_cx = cx;
    m_cy = cy;
    m_clip.reserve(kClipCapacity);
    return TRUE;
}

void CVuvazidMemoryDC::Free()
{
    if (!m_hMemDC)
        return;
    ::SelectObject(m_hMemDC, m_hOldBitmap);
    ::DeleteObject(m_hBitmap);
    m_MemDC.Detach();
    ::DeleteDC(m_hMemDC);
    m_hMemDC = nullptr;
    m_hBitmap = nullptr;
    m_hOldBitmap = nullptr;
    m_hTarget = nullptr;
    m_cx = 0;
    m_cy = 0;
}

BOOL CVuvazidMemoryDC::Begin(HDC target, int cx, int cy, const std::vector<RECT>& region)
{
    m_hTarget = nullptr;
    if (!Create(cx, cy))
        return FALSE;
    // A painter that left an object selected would change the next paint:
    // such a DC is made anew, as every paint's DC once was.
    if (::GetCurrentObject(m_hMemDC, OBJ_FONT) != m_hFont || ::GetCurrentObject(m_hMemDC, OBJ_PEN) != m_hPen
        || ::GetCurrentObject(m_hMemDC, OBJ_BRUSH) != m_hBrush) {
        const int keptCx = m_cx;
        const int keptCy = m_cy;
        Free();
        if (!Create(keptCx, keptCy))
            return FALSE;
    }
    ::SetTextAlign(m_hMemDC, m_nAlign);
    ::SetBkMode(m_hMemDC, m_nBkMode);
    ::SetTextColor(m_hMemDC, m_crText);
    m_hTarget = target;
    // A bitmap of the paint's size: nothing beyond cx x cy is drawn or copied.
    const RECT paint { 0, 0, cx, cy };
    m_clip.clear();
    for (const RECT& r : region) {
        RECT c { std::max(r.left, paint.left), std::max(r.top, paint.top), std::min(r.right, paint.right),
            std::min(r.bottom, paint.bottom) };
        if (c.left < c.right && c.top < c.bottom)
            m_clip.push_back(c);
    }
    platform::gfx::SelectClipRects(m_hMemDC, m_clip);
    // What the last paint left is not this paint's picture: a fresh bitmap is black.
    platform::gfx::FillSolid(m_hMemDC, paint, RGB(0, 0, 0));
    ::SetBkColor(m_hMemDC, m_crBk);
    return TRUE;
}

void CVuvazidMemoryDC::End()
{
    if (!m_hMemDC || !m_hTarget)
        return;
    platform::gfx::ResetClip(m_hMemDC);
    for (const RECT& r : m_clip)
        ::BitBlt(m_hTarget, r.left, r.top, r.right - r.left, r.bottom - r.top, m_hMemDC, r.left, r.top, SRCCOPY);
    m_hTarget = nullptr;
}
