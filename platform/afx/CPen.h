// The framework's pen (PS_SOLID and PS_DOT are drawn).
#pragma once

#include "platform/afx/CGdiObject.h"

// Wraps a GDI pen: creating one deletes the pen held before and attaches the new handle, which the
// object then owns and deletes with itself.
class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    BOOL CreatePen(int style, int width, COLORREF colour)
    {
        DeleteObject();
        return Attach(::CreatePen(style, width, colour));
    }
    operator HPEN() const { return m_hObject; }

    static CPen* FromHandle(HPEN pen) { return FromHandleAs<CPen>(pen); }
};
