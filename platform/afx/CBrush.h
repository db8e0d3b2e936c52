// The framework's solid brush.
#pragma once

#include "platform/afx/CGdiObject.h"

// Wraps a solid brush handle. The colour constructor drops the result of CreateSolidBrush; callers
// that must check it default-construct and call that themselves.
class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    BOOL CreateSolidBrush(COLORREF colour)
    {
        DeleteObject();
        return Attach(::CreateSolidBrush(colour));
    }
    operator HBRUSH() const { return m_hObject; }

    static CBrush* FromHandle(HBRUSH brush) { return FromHandleAs<CBrush>(brush); }
};
