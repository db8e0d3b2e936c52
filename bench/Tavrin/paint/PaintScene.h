// The drawing object as the program starts it: a window, the four buffers,
// the artwork. Each benchmark file keeps a scene of its own.
#pragma once

#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/TavrinGlobals.h"
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "platform/afx/CWnd.h"
#include "platform/graphics/Resource.h"

#include <benchmark/benchmark.h>
#include <mutex>

namespace velka::bench {

class SceneWindow : public CWnd {
public:
    SceneWindow(const char16_t* name, int y, int width, int height)
    {
        CreateEx(0, nullptr, name, WS_POPUP, 0, y, width, height, nullptr, 0);
    }
    ~SceneWindow() override { DestroyWindow(); }
};

struct PaintScene {
    enum Place { kFullScreen, kBar };

    SceneWindow window;
    CDrawingMemoryBuffer fullWork, fullBackground, barWork, barBackground;
    CDrawMain draw;
    bool ready { false };

    // The full screen's window starts 48 rows above the screen and gets its
    // background drawn; the bar's window does not need one.
    explicit PaintScene(Place place)
        : window(place == kFullScreen ? u"full" : u"bar", place == kFullScreen ? -48 : 0,
            place == kFullScreen ? kFullWidth : kBarWidth, place == kFullScreen ? kFullHeight : kBarHeight)
    {
        platform::gfx::SetResourceDirectory(VELKA_RESOURCE_DIR);
        g_StringDataStore.Clear();
        g_StringDataStore.Init();
        CDC* dc = window.GetDC();
        ready = fullWork.Create(dc, kFullWidth, kFullHeight, 0) && fullBackground.Create(dc, kFullWidth, kFullHeight, 0)
            && barWork.Create(dc, kBarWidth, kBarHeight, 0) && barBackground.Create(dc, kBarWidth, kBarHeight, 0);
        window.ReleaseDC(dc);
        ready = ready
            && draw.Init(
                &window, &fullWork, &fullBackground, &barWork, &barBackground, &g_DisplayData, &g_StringDataStore);
        if (ready && place == kFullScreen)
            draw.DrawBackground();
    }
    ~PaintScene() { draw.FreeResources(); }
    PaintScene(const PaintScene&) = delete;
    PaintScene& operator=(const PaintScene&) = delete;

    // A benchmark without a drawing object is skipped, not timed.
    bool Skip(benchmark::State& state) const
    {
        if (!ready)
            state.SkipWithError("no drawing object");
        return !ready;
    }

    // One WM_PAINT of the display `type` (the full screen or a bar) under
    // the data lock.
    bool Paint(int type)
    {
        std::lock_guard lock(CDisplayData::DataLock());
        const bool full = type == DISPLAY_FULL;
        CDC* target = full ? fullWork.GetDC() : barWork.GetDC();
        draw.SetDisplayType(type);
        return draw.SetTarget(target, full ? kFullWidth : kBarWidth, full ? kFullHeight : kBarHeight, kBarHeight)
            && draw.Paint(target);
    }
};

}
