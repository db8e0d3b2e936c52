// One WM_PAINT of the climate bar and of the audio bar (a file source with
// its three texts under the volume overlay) through CDrawMain::Paint, under
// the data lock, fonts warm.
#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/TavrinGlobals.h"
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "platform/Text.h"
#include "platform/afx/CWnd.h"
#include "platform/graphics/Resource.h"

#include <benchmark/benchmark.h>
#include <mutex>

namespace {

// Created without WS_VISIBLE, so it stays hidden: it only lends the scene a device context and a
// window to initialise the drawing object with.
class BarWindow : public CWnd {
public:
    BarWindow() { CreateEx(0, nullptr, u"bar", WS_POPUP, 0, 0, kBarWidth, kBarHeight, nullptr, 0); }
    ~BarWindow() override { DestroyWindow(); }
};

// Member order matters: the destructor first frees the drawing object's resources, then the
// members go in reverse, so the buffers and the window outlive the object that was given pointers
// to them.
struct BarScene {
    BarWindow window;
    CDrawingMemoryBuffer fullWork, fullBackground, barWork, barBackground;
    CDrawMain draw;
    bool ready { false };

    BarScene()
    {
        platform::gfx::SetResourceDirectory(VELKA_RESOURCE_DIR);
        g_StringDataStore.Clear();
        g_StringDataStore.Init();
        CDC* dc = window.GetDC();
        // The chain stops at the first buffer that fails, which leaves ready false and skips Init
        // below; the device context is released either way.
        ready = fullWork.Create(dc, kFullWidth, kFullHeight, 0) && fullBackground.Create(dc, kFullWidth, kFullHeight, 0)
            && barWork.Create(dc, kBarWidth, kBarHeight, 0) && barBackground.Create(dc, kBarWidth, kBarHeight, 0);
        window.ReleaseDC(dc);
        ready = ready
            && draw.Init(
                &window, &fullWork, &fullBackground, &barWork, &barBackground, &g_DisplayData, &g_StringDataStore);
    }
    ~BarScene() { draw.FreeResources(); }

    // False when the target is refused, in which case nothing is painted. The type is set on every
    // call because both benchmarks share one drawing object.
    bool Paint(int type)
    {
        std::lock_guard lock(CDisplayData::DataLock());
        draw.SetDisplayType(type);
        return draw.SetTarget(barWork.GetDC(), kBarWidth, kBarHeight, kBarHeight) && draw.Paint(barWork.GetDC());
    }
};

BarScene& Scene()
{
    // Built on the first call and kept until the process exits, so later runs reuse its buffers
    // and resources.
    static BarScene scene;
    return scene;
}

void BM_ClimateBarPaint(benchmark::State& state)
{
    BarScene& scene = Scene();
    if (!scene.ready) {
        state.SkipWithError("no drawing object");
        return;
    }
    g_AHUStatusInfo = AHUStatusInfo { 3, 2, 1, 1, 1, 5, 1, 1 };
    g_AHUSetTempInfo.LeftSetTemperature = 22.5;
    g_AHUSetTempInfo.RightSetTemperature = 31.5;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Paint(DISPLAY_AHU_BAR));
}
BENCHMARK(BM_ClimateBarPaint)->Unit(benchmark::kMicrosecond);

void BM_AudioBarFilePaint(benchmark::State& state)
{
    BarScene& scene = Scene();
    if (!scene.ready) {
        state.SkipWithError("no drawing object");
        return;
    }
    scene.draw.ShowAudioBarSource();
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_USB_PLAY;
    g_AudioNormalInfo.Indicator0 = 1;
    g_AudioNormalInfo.Volume = 27;
    // A count of 2 takes in indexes 0 and 1; the title goes into index 1, the last one counted.
    g_K7CANStringHistory[3].m_nCount = 2;
    platform::CopyText(&g_K7CANStringHistory[3].m_szTexts[1], u"01 - 노래 제목 Song title.mp3");
    g_AudioUSBPlayInfo.NumberB = 123;
    platform::CopyText(&g_AudioUSBPlayInfo.PlayTime, u"0:03:21");
    // Outside the timed loop, so the cost of a first paint is not measured.
    scene.Paint(DISPLAY_AUDIO_BAR); // fonts warm
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Paint(DISPLAY_AUDIO_BAR));
}
BENCHMARK(BM_AudioBarFilePaint)->Unit(benchmark::kMicrosecond);

}
