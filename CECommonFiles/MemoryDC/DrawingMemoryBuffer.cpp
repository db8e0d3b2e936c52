#include "CECommonFiles/MemoryDC/DrawingMemoryBuffer.h"

#include "platform/Trace.h"

CDrawingMemoryBuffer::CDrawingMemoryBuffer() = default;

CDrawingMemoryBuffer::~CDrawingMemoryBuffer() { Destroy(); }

BOOL CDrawingMemoryBuffer::Create(CDC* pDC, int cx, int cy, COLORREF colour)
{
    DEBUGCHK(pDC != nullptr);
    Destroy();
    m_nWidth = cx;
    m_nHeight = cy;
    if (!m_MemDC.CreateCompatibleDC(pDC))
        return FALSE;
    // On failure the DC stays until the next Destroy, which releases it.
    if (!m_Bitmap.CreateCompatibleBitmap(pDC, cx, cy))
        return FALSE;
    m_pOldBitmap = m_MemDC.SelectObject(&m_Bitmap);
    if (!m_pOldBitmap) {
        // Deleted through the CDC so its handle is cleared and Destroy does
        // not delete it a second time.
        m_MemDC.DeleteDC();
        return FALSE;
    }
    m_FillColour = colour;
    Clear();
    return TRUE;
}

BOOL CDrawingMemoryBuffer::CreateScreenSized(CDC* pDC, COLORREF colour)
{
    return Create(pDC, GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), colour);
}

void CDrawingMemoryBuffer::Destroy()
{
    if (m_pOldBitmap) {
        m_MemDC.SelectObject(m_pOldBitmap);
        m_pOldBitmap = nullptr;
    }
    if (m_Bitmap.GetSafeHandle())
        m_Bitmap.DeleteObject();
    if (m_MemDC.GetSafeHdc())
        m_MemDC.DeleteDC();
}

void CDrawingMemoryBuffer::Clear() { m_MemDC.FillSolidRect(CRect(0, 0, m_nWidth, m_nHeight), m_FillColour); }

CDC* CDrawingMemoryBuffer::GetDC() { return m_MemDC.GetSafeHdc() ? &m_MemDC : nullptr; }
