// VelkaGUI's text context: Arial in VelkaGUI's font (character set 0,
// default quality), transparent, in one colour, for the life of one text
// output. It leaves the target's text alignment as it found it; a painter
// that centres sets TA_CENTER itself and puts the old value back.
#pragma once

#include "CECommonFiles/UI/DrawTextContext.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/ZovazodUdozOzar.h"

class CVuvazidTextContext : public CDrawTextContext {
public:
    CVuvazidTextContext(CDC* pDC, int height, int width, int weight, COLORREF colour)
        : CDrawTextContext(pDC, VuvazidTextStyle(height, width, weight, pDC ? pDC->GetTextAlign() : TA_LEFT, colour))
    {
    }
};
