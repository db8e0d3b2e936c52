// The framework's bitmap.
#pragma once

#include "platform/afx/CGdiObject.h"

class CDC;

class CBitmap : public CGdiObject {
public:
    // From res/<program>/<id>.png; FALSE (traced) when missing, corrupt or of the wrong size.
    BOOL LoadBitmap(UINT id);
    BOOL CreateCompatibleBitmap(CDC* dc, int cx, int cy);
    // Width and height, or (0, 0) without a bitmap.
    SIZE GetSize() const;
    operator HBITMAP() const { return m_hObject; }

    static CBitmap* FromHandle(HBITMAP bitmap) { return FromHandleAs<CBitmap>(bitmap); }
};
