/*
 * Creates fonts through GDI and leaves the handle to the base object, which owns it; both creators
 * delete the previous font first and return FALSE when GDI gives no handle.
 */
#include "platform/afx/CFont.h"

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
    LPCWSTR face)
{
    DeleteObject();
    return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
        outPrecision, clipPrecision, quality, pitchAndFamily, face));
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* font)
{
    DeleteObject();
    return Attach(::CreateFontIndirectW(font));
}
