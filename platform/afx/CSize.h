// The framework's size: a SIZE with constructors.
#pragma once

#include "platform/Types.h"

class CSize : public SIZE {
public:
    CSize() = default;
    CSize(int cx, int cy) { this->cx = cx, this->cy = cy; }
    CSize(SIZE size)
        : SIZE(size)
    {
    }
};
