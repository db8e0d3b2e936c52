/*
 * Draws bitmaps, text and lines on a CDC, mostly through objects that set up a device context in
 * their constructor and undo it in their destructor. The bitmap and text functions first test the
 * rectangle against the target's clip, so a miss returns before a memory DC or font is made. The
 * two frame functions share that path and differ in the final copy. The shorter text overloads
 * fill in a TextStyle and pass it on.
 */
#include "CECommonFiles/UI/DrawHelper.h"

#include "platform/Trace.h"
#include "platform/afx/CBrush.h"
#include "platform/afx/CPen.h"

CDrawBitmapDC::CDrawBitmapDC(CDC* pDC, CBitmap* pBitmap)
{
    // A null handle makes CreateCompatibleDC return a DC compatible with the screen.
    m_hDC = ::CreateCompatibleDC(pDC ? pDC->GetSafeHdc() : nullptr);
    DEBUGCHK(m_hDC != nullptr);
    m_hOldObject = ::SelectObject(m_hDC, pBitmap ? pBitmap->GetSafeHandle() : nullptr);
    DEBUGCHK(m_hOldObject != nullptr);
}

CDrawBitmapDC::~CDrawBitmapDC()
{
    // The bitmap has to leave the memory DC here, because GDI lets a bitmap be selected into only
    // one DC at a time and the next copy uses a new one.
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
    : CDrawTextContext(pDC, TextStyle { height, width, weight, alignment, colour, TextFont {} })
{
}

CDrawTextContext::CDrawTextContext(CDC* pDC, const TextStyle& style)
    : m_pTargetDC(pDC)
{
    const HDC target = pDC ? pDC->GetSafeHdc() : nullptr;
    m_nOldTextAlign = ::SetTextAlign(target, style.alignment);
    m_nOldBkMode = ::SetBkMode(target, TRANSPARENT);
    m_OldTextColour = ::SetTextColor(target, style.colour);
    // m_DC now shares the target's handle, so the font selected through it also takes effect on
    // the target.
    m_DC.Attach(target);
    BOOL created = m_Font.CreateFont(style.height, style.width, 0, 0, style.weight, FALSE, FALSE, FALSE,
        style.font.charSet, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, style.font.quality, kPitchAndFamily, u"Arial");
    DEBUGCHK(created);
    m_pOldFont = m_DC.SelectObject(&m_Font);
}

CDrawTextContext::~CDrawTextContext()
{
    const HDC target = m_pTargetDC ? m_pTargetDC->GetSafeHdc() : nullptr;
    ::SetBkMode(target, m_nOldBkMode);
    ::SetTextColor(target, m_OldTextColour);
    ::SetTextAlign(target, m_nOldTextAlign);
    // The old font goes back before m_Font is destroyed, since a GDI font must not be deleted
    // while a DC still has it selected.
    m_DC.SelectObject(m_pOldFont);
    // Detaching leaves the handle with the target, so m_DC's destructor has no hold on it.
    m_DC.Detach();
    // m_Font then m_DC are destroyed by the members' destructors, in that order.
}

namespace {

// A copy or text whose rectangle lies outside the target's clip changes no
// pixel, so it is not made at all.
bool Misses(CDC* pDC, const RECT& rect) { return pDC && pDC->GetSafeHdc() && !pDC->RectVisible(&rect); }

}

void DrawBitmapFrame(CDC* pDC, CBitmap* pBitmap, const RECT& rect, POINT source)
{
    if (Misses(pDC, rect))
        return;
    CDrawBitmapDC bitmapDC(pDC, pBitmap);
    ::BitBlt(pDC ? pDC->GetSafeHdc() : nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
        bitmapDC.GetSafeHdc(), source.x, source.y, SRCCOPY);
}

void DrawSpriteFrame(CDC* pDC, CBitmap* pBitmap, const RECT& rect, POINT source, COLORREF key)
{
    if (Misses(pDC, rect))
        return;
    CDrawBitmapDC bitmapDC(pDC, pBitmap);
    // The same size serves source and destination, so TransparentImage copies without scaling.
    const int cx = rect.right - rect.left;
    const int cy = rect.bottom - rect.top;
    ::TransparentImage(pDC ? pDC->GetSafeHdc() : nullptr, rect.left, rect.top, cx, cy, bitmapDC.GetSafeHdc(), source.x,
        source.y, cx, cy, key);
}

void DrawTextInRect(
    CDC* pDC, std::u16string_view text, const RECT& rect, int height, int weight, UINT alignment, COLORREF colour)
{
    DrawTextInRect(pDC, text, rect, TextStyle { height, 0, weight, alignment, colour, TextFont {} });
}

void DrawTextInRect(CDC* pDC, std::u16string_view text, const RECT& rect, const TextStyle& style)
{
    if (Misses(pDC, rect))
        return;
    CDrawTextContext context(pDC, style);
    int x = rect.left;
    // TA_CENTER (6) contains the bit of TA_RIGHT (2), so the whole centre mask has to be tested
    // first. A rectangle from 10 to 50 gives x = 30 centred and x = 50 right-aligned.
    if ((style.alignment & TA_CENTER) == TA_CENTER)
        x = rect.left + (rect.right - rect.left) / 2;
    else if (style.alignment & TA_RIGHT)
        x = rect.right;
    // x is a reference point, not always the left edge: the alignment set by the context decides
    // on which side of it the text falls.
    context.GetDC()->ExtTextOut(x, rect.top, ETO_CLIPPED, &rect, text);
}

void DrawLine(CDC* pDC, int style, int x1, int y1, int x2, int y2, int width, COLORREF colour)
{
    DEBUGCHK(pDC);
    if (!pDC)
        return;
    CPen pen(style, width, colour);
    CBrush brush(RGB(255, 255, 255));
    CPen* oldPen = pDC->SelectObject(&pen);
    CBrush* oldBrush = pDC->SelectObject(&brush);
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
    // Both old objects are selected again before pen and brush go out of scope, as neither may be
    // deleted while the DC still uses it.
    if (oldBrush)
        pDC->SelectObject(oldBrush);
    if (oldPen)
        pDC->SelectObject(oldPen);
}
