// The framework's rectangle: a half-open RECT (right = left + width).
#pragma once

#include "platform/Types.h"
#include "platform/afx/CPoint.h"
#include "platform/afx/CSize.h"

#include <algorithm>

// Adds construction, measuring, tests and in-place changes to RECT. Edges are stored as given and
// not sorted, so a width or height can be negative, and such a rectangle counts as empty.
class CRect : public RECT {
public:
    CRect() = default;
    CRect(int l, int t, int r, int b) { SetRect(l, t, r, b); }
    CRect(const RECT& rect)
        : RECT(rect)
    {
    }
    CRect(POINT topLeft, SIZE size) { SetRect(topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy); }
    CRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Division truncates toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // The right and bottom edges lie outside: a span of 0 to 10 holds 9 but not 10.
    bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy) { SetRect(left + dx, top + dy, right + dx, bottom + dy); }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    // Each side moves, so the width grows by twice dx.
    void InflateRect(int dx, int dy) { SetRect(left - dx, top - dy, right + dx, bottom + dy); }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    // Width and Height are worked out before SetRect stores anything, so they still see the old
    // edges.
    void MoveToXY(int x, int y) { SetRect(x, y, x + Width(), y + Height()); }

    // Empty results become (0, 0, 0, 0), as the framework reports them.
    bool IntersectRect(const RECT& a, const RECT& b)
    {
        // Spans 0..10 and 5..20 give 5..10; the disjoint 0..10 and 20..30 give left 20 and right
        // 10, which is empty.
        SetRect(
            std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
        if (IsRectEmpty())
            SetRectEmpty();
        return !IsRectEmpty();
    }
    bool UnionRect(const RECT& a, const RECT& b)
    {
        // An empty operand is left out rather than stretching the result to its corner: (0, 0, 0,
        // 0) with (5, 5, 10, 10) gives the latter. The copies let a or b be this rectangle.
        const CRect ca(a), cb(b);
        if (ca.IsRectEmpty())
            *this = cb;
        else if (cb.IsRectEmpty())
            *this = ca;
        else
            SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
        return !IsRectEmpty();
    }

    operator RECT*() { return this; }
    operator const RECT*() const { return this; }
};
