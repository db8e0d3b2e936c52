// A drawing object set up as the main dialog sets it up: the four buffers
// (full screen and bar, work and background) made on a window's DC, Init
// with the program's stores and the backgrounds prepared; and one WM_PAINT
// of a display type into its work buffer, whole or limited to a region.
// Shared by the paint tests, the paint benchmarks and the paint fuzz target.
#pragma once

#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/TavrinGlobals.h"
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "platform/afx/CWnd.h"

#include <vector>

namespace velka::test {

class PaintScene {
public:
    // The buffers on `owner`'s DC: the work buffers black, the backgrounds
    // white until drawn. Empties and starts the text histories first.
    bool CreateBuffers(CWnd& owner)
    {
        g_StringDataStore.Clear();
        g_StringDataStore.Init();
        CDC* windowDC = owner.GetDC();
        if (!windowDC)
            return false;
        const bool made = fullWork.Create(windowDC, kFullWidth, kFullHeight, RGB(0, 0, 0))
            && fullBackground.Create(windowDC, kFullWidth, kFullHeight, RGB(255, 255, 255))
            && barWork.Create(windowDC, kBarWidth, kBarHeight, RGB(0, 0, 0))
            && barBackground.Create(windowDC, kBarWidth, kBarHeight, RGB(255, 255, 255));
        owner.ReleaseDC(windowDC);
        return made;
    }

    // Init and the background steps, in the dialog's order.
    BOOL InitDraw(CWnd& owner)
    {
        if (!draw.Init(
                &owner, &fullWork, &fullBackground, &barWork, &barBackground, &g_DisplayData, &g_StringDataStore))
            return FALSE;
        draw.DrawBackground();
        draw.CopyBackground();
        draw.DrawBarBackground();
        draw.CopyBarBackground();
        return TRUE;
    }

    // Paints `type` into its work buffer as the dialog's WM_PAINT does.
    BOOL PaintType(int type) { return Target(type) && draw.Paint(WorkOf(type).GetDC()); }
    BOOL PaintType(int type, const std::vector<RECT>& region)
    {
        return Target(type) && draw.Paint(WorkOf(type).GetDC(), region);
    }

    CDrawingMemoryBuffer& WorkOf(int type) { return type == DISPLAY_FULL ? fullWork : barWork; }

    CDrawingMemoryBuffer fullWork, fullBackground, barWork, barBackground;
    CDrawMain draw;

private:
    BOOL Target(int type)
    {
        draw.SetDisplayType(type);
        return draw.SetTarget(
            WorkOf(type).GetDC(), kFullWidth, type == DISPLAY_FULL ? kFullHeight : kBarHeight, kBarHeight);
    }
};

}
