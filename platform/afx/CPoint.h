// The framework's point: a POINT with constructors.
#pragma once

#include "platform/Types.h"

// Adds constructors and per-coordinate arithmetic to POINT; Offset changes the point in place,
// while the operators return a new one.
class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(int x, int y) { this->x = x, this->y = y; }
    CPoint(POINT point)
        : POINT(point)
    {
    }
    void Offset(int dx, int dy) { x += dx, y += dy; }
    CPoint operator+(POINT other) const { return CPoint(x + other.x, y + other.y); }
    CPoint operator-(POINT other) const { return CPoint(x - other.x, y - other.y); }
};
