// A drawing object set up as the main dialog sets it up, on a plain window.
#pragma once

#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/TavrinGlobals.h"
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "tests/Tavrin/TavrinTestSupport.h"

#include <gtest/gtest.h>

namespace velka::test {

class DrawMainFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTavrinResources();
        g_StringDataStore.Clear();
        g_StringDataStore.Init();
        g_AudioNormalInfo = AudioNormalInfo {};
        g_AudioDiscInfo = AudioDiscInfo {};
        CDC* windowDC = owner.GetDC();
        ASSERT_TRUE(windowDC);
        ASSERT_TRUE(fullWork.Create(windowDC, kFullWidth, kFullHeight, RGB(0, 0, 0)));
        ASSERT_TRUE(fullBackground.Create(windowDC, kFullWidth, kFullHeight, RGB(255, 255, 255)));
        ASSERT_TRUE(barWork.Create(windowDC, kBarWidth, kBarHeight, RGB(0, 0, 0)));
        ASSERT_TRUE(barBackground.Create(windowDC, kBarWidth, kBarHeight, RGB(255, 255, 255)));
        owner.ReleaseDC(windowDC);
    }

    BOOL InitDraw()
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
    BOOL PaintType(int type)
    {
        draw.SetDisplayType(type);
        CDrawingMemoryBuffer& buffer = type == DISPLAY_FULL ? fullWork : barWork;
        if (!draw.SetTarget(buffer.GetDC(), kFullWidth, type == DISPLAY_FULL ? kFullHeight : kBarHeight, kBarHeight))
            return FALSE;
        return draw.Paint(buffer.GetDC());
    }

    static platform::gfx::Pixel PixelOf(CDrawingMemoryBuffer& buffer, int x, int y)
    {
        auto surface = platform::gfx::SurfaceOfDC(buffer.GetDC()->GetSafeHdc());
        return surface ? surface->At(x, y) : 0xFFFFFFFF;
    }

    InvalidationRecorder invalidations;
    OwnerWindow owner;
    CDrawingMemoryBuffer fullWork, fullBackground, barWork, barBackground;
    CDrawMain draw;
};

}
