#include "fuzz/paint/DirectPainters.h"

#include "Tavrin/VelkaGUI/DrawMain.h"

// One line per painter that Paint does not reach yet.
void PaintDirectly(CDrawMain& draw, CDC* fullScreen)
{
    (void)draw;
    (void)fullScreen;
}
