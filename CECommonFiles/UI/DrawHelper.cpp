#include "CECommonFiles/UI/DrawHelper.h"

#include "platform/Trace.h"

CDrawBitmapDC::CDrawBitmapDC(CDC* pDC, CBitmap* pBitmap)
{
    m_hDC = ::CreateCompatibleDC(pDC ? pDC->GetSafeHdc() : nullptr);
    DEBUGCHK(m_hDC != nullptr);
    m_hOldObject = ::SelectObject(m_hDC, pBitmap ? pBitmap->GetSafeHandle() : nullptr);
    DEBUGCHK(m_hOldObject != nullptr);
}

CDrawBitmapDC::~CDrawBitmapDC()
{
    if (m_hDC && m_hOldObject)
        ::SelectObject(m_hDC, m_hOldObject);
    if (m_hDC)
        ::DeleteDC(m_hDC);
}

CDrawTextContext::CDrawTextContext(CDC* pDC, int height, int width, int weight, COLORREF colour)
    : CDrawTextContext(pDC, height, width, weight, TA_LEFT, colour)
{
}

CDrawTextContext::CDrawTextContext(CDC* pDC, int height, int width, int weight, UINT alignment, COLORREF colour)
    : m_pTargetDC(pDC)
{
    const HDC target = pDC ? pDC->GetSafeHdc() : nullptr;
    m_nOldTextAlign = ::SetTextAlign(target, alignment);
    m_nOldBkMode = ::SetBkMode(target, TRANSPARENT);
    m_OldTextColour = ::SetTextColor(target, colour);
    m_DC.Attach(target);
    BOOL created = m_Font.CreateFont(height, width, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, kQuality, kPitchAndFamily, u"Arial");
    DEBUGCHK(created);
    m_pOldFont = m_DC.SelectObject(&m_Font);
}

CDrawTextContext::~CDrawTextContext()
{
    const HDC target = m_pTargetDC ? m_pTargetDC->GetSafeHdc() : nullptr;
    ::SetBkMode(target, m_nOldBkMode);
    ::SetTextColor(target, m_OldTextColour);
    ::SetTextAlign(target, m_nOldTextAlign);
    m_DC.SelectObject(m_pOldFont);
    m_DC.Detach();
    // m_Font then m_DC are destroyed by the members' destructors, in that order.
}

void DrawBitmapFrame(CDC* pDC, CBitmap* pBitmap, const RECT& rect, POINT source)
{
    CDrawBitmapDC bitmapDC(pDC, pBitmap);
    ::BitBlt(pDC ? pDC->GetSafeHdc() : nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
        bitmapDC.GetSafeHdc(), source.x, source.y, SRCCOPY);
}

void DrawSpriteFrame(CDC* pDC, CBitmap* pBitmap, const RECT& rect, POINT source)
{
    CDrawBitmapDC bitmapDC(pDC, pBitmap);
    const int cx = rect.right - rect.left;
    const int cy = rect.bottom - rect.top;
    ::TransparentImage(pDC ? pDC->GetSafeHdc() : nullptr, rect.left, rect.top, cx, cy, bitmapDC.GetSafeHdc(), source.x,
        source.y, cx, cy, kTransparentColour);
}

void DrawTextInRect(
    CDC* pDC, std::u16string_view text, const RECT& rect, int height, int weight, UINT alignment, COLORREF colour)
{
    CDrawTextContext context(pDC, height, 0, weight, alignment, colour);
    int x = rect.left;
    if ((alignment & TA_CENTER) == TA_CENTER)
        x = rect.left + (rect.right - rect.left) / 2;
    else if (alignment & TA_RIGHT)
        x = rect.right;
    context.GetDC()->ExtTextOut(x, rect.top, ETO_CLIPPED, &rect, text);
}
