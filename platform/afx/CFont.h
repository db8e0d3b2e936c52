// The framework's font. Creating one is cheap: faces are resolved and glyphs
// rendered when text is first drawn with it.
#pragma once

#include "platform/afx/CGdiObject.h"

class CFont : public CGdiObject {
public:
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
        BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
        LPCWSTR face);
    BOOL CreateFontIndirect(const LOGFONTW* font);
    operator HFONT() const { return m_hObject; }

    static CFont* FromHandle(HFONT font) { return FromHandleAs<CFont>(font); }
};
