// Device contexts of a window: the paint DC of WM_PAINT and the client DC.
#pragma once

#include "platform/afx/CDC.h"
#include "platform/afx/CWnd.h"

// BeginPaint in the constructor, EndPaint in the destructor; drawing is
// clipped to the update region.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps;

private:
    HWND m_hWnd { nullptr };
};

// GetDC in the constructor, ReleaseDC in the destructor.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    HWND m_hWnd { nullptr };
};
