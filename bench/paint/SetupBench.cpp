// One full-screen paint of a setup page: the background copied into the
// work buffer, then the page, under the data lock, fonts warm.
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

class FullWindow : public CWnd {
public:
    FullWindow() { CreateEx(0, nullptr, u"full", WS_POPUP, 0, -48, kFullWidth, kFullHeight, nullptr, 0); }
    ~FullWindow() override { DestroyWindow(); }
};

// The window and buffers are declared before the drawing object that gets their addresses, so they
// are destroyed after it.
struct FullScene {
    FullWindow window;
    CDrawingMemoryBuffer fullWork, fullBackground, barWork, barBackground;
    CDrawMain draw;
    bool ready { false };

    FullScene()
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
        // Drawn once here, and only after Init has succeeded; each Paint then merely copies it, so
        // drawing the background is never part of the timing.
        if (ready)
            draw.DrawBackground();
    }
    ~FullScene() { draw.FreeResources(); }

    // Takes the page as a member pointer, so one routine serves every setup page. The copy must
    // come first: it wipes the previous page, and after the page it would cover what was just
    // drawn.
    void Paint(void (CDrawMain::*page)(CDC*))
    {
        std::lock_guard lock(CDisplayData::DataLock());
        draw.CopyBackground();
        (draw.*page)(fullWork.GetDC());
    }
};

FullScene& Scene()
{
    static FullScene scene;
    return scene;
}

// The caller fills the globals beforehand; nothing here changes them, so every iteration paints
// the same page.
void RunPage(benchmark::State& state, void (CDrawMain::*page)(CDC*))
{
    FullScene& scene = Scene();
    if (!scene.ready) {
        state.SkipWithError("no drawing object");
        return;
    }
    scene.Paint(page); // fonts warm
    for (auto _ : state) {
        scene.Paint(page);
        // Paint returns nothing that could be kept alive, so this makes the compiler treat the
        // memory written as used.
        benchmark::ClobberMemory();
    }
}

// Two value texts, two lines and the marker over the page.
void BM_SetupBalanceFaderPaint(benchmark::State& state)
{
    // The benchmarks share these globals within one process. Starting from an empty record keeps a
    // page independent of which benchmarks ran before it and in what order.
    g_AudioNormalInfo = AudioNormalInfo {};
    g_AudioNormalInfo.SoundLevels[0] = -3;
    g_AudioNormalInfo.SoundLevels[1] = 4;
    g_AudioNormalInfo.SetupSubItem = 5;
    RunPage(state, &CDrawMain::DrawSetupBalanceFader);
}
BENCHMARK(BM_SetupBalanceFaderPaint)->Unit(benchmark::kMicrosecond);

// Four registered phones: three rows, play mark, star, position, scroll bar.
void BM_SetupRegisteredPhonesPaint(benchmark::State& state)
{
    g_AudioNormalInfo = AudioNormalInfo {};
    g_AudioNormalInfo.SetupRawValue = 0x12; // the connect list, row 2 highlighted
    // Matches the slot's count of 4 and the four names copied below; change them together.
    g_AudioNormalInfo.SetupB1 = 4;
    CK7422StringData& slot = g_K7422StringHistory[25];
    // Clears texts and attributes of an earlier run, as the function may be called several times.
    slot = CK7422StringData {};
    slot.m_nCount = 4;
    const char16_t* names[] = { u"Galaxy S3", u"내 아이폰", u"Optimus G", u"회사 폰" };
    for (int i = 0; i < 4; ++i)
        platform::CopyText(&slot.m_szTexts[i], names[i]);
    slot.m_nAttribute2 = 1;
    slot.m_nAttribute6 = 3;
    RunPage(state, &CDrawMain::DrawSetupPhoneEntry);
}
BENCHMARK(BM_SetupRegisteredPhonesPaint)->Unit(benchmark::kMicrosecond);

// The phone category list, page 2: three rows, two check boxes.
void BM_SetupPhoneListPaint(benchmark::State& state)
{
    // Without this, the 0x12 and the 4 set for the registered phones would still be there.
    g_AudioNormalInfo = AudioNormalInfo {};
    g_AudioNormalInfo.SetupItem = 5;
    g_AudioNormalInfo.SetupB2 = 1;
    RunPage(state, &CDrawMain::DrawSetupPhoneList);
}
BENCHMARK(BM_SetupPhoneListPaint)->Unit(benchmark::kMicrosecond);

}
