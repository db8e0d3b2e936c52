// The drawing object as the program starts it (tests/support's scene) on a
// window of its own, for the benchmarks. Each benchmark file keeps a scene
// of its own.
#pragma once

#include "platform/Text.h"
#include "platform/graphics/Resource.h"
#include "tests/support/PaintScene.h"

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

struct PaintScene : velka::test::PaintScene {
    enum Place { kFullScreen, kBar };

    // The full screen's window starts 48 rows above the screen.
    explicit PaintScene(Place place)
        : window(place == kFullScreen ? u"full" : u"bar", place == kFullScreen ? -48 : 0,
            place == kFullScreen ? kFullWidth : kBarWidth, place == kFullScreen ? kFullHeight : kBarHeight)
    {
        platform::gfx::SetResourceDirectory(VELKA_RESOURCE_DIR);
        ready = CreateBuffers(window) && InitDraw(window);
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
    // the data lock, whole or limited to `region`.
    bool Paint(int type)
    {
        std::lock_guard lock(CDisplayData::DataLock());
        return PaintType(type);
    }
    bool Paint(int type, const std::vector<RECT>& region)
    {
        std::lock_guard lock(CDisplayData::DataLock());
        return PaintType(type, region);
    }

    SceneWindow window;
    bool ready { false };
};

// The FM radio screen with the climate layer: both fields on show.
inline void RadioScreen(PaintScene& scene)
{
    g_AudioNormalInfo = AudioNormalInfo {};
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_RADIO;
    g_AudioRadioInfo = AudioRadioInfo {};
    g_AudioRadioInfo.RadioBand = 2;
    g_AudioRadioInfo.RadioPreset = 3;
    platform::CopyText(&g_AudioRadioInfo.RadioTexts[0], u"98.10");
    g_AHUStatusInfo = AHUStatusInfo { 3, 2, 1, 1, 1, 5, 1, 1 };
    g_AHUSetTempInfo.LeftSetTemperature = 22.5;
    g_AHUSetTempInfo.RightSetTemperature = 23.0;
    g_AHUExternaltempInfo.OutsideTemperature = 18;
    g_ModuleStatusInfo.Voltage = 12.6;
    scene.draw.ShowSourceScreen();
}

}
