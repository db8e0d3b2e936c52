// One full-screen paint of a setup page: the background copied into the
// work buffer, then the page, under the data lock, fonts warm.
#include "bench/Tavrin/paint/PaintScene.h"
#include "platform/Text.h"

#include <benchmark/benchmark.h>
#include <mutex>

namespace {

using velka::bench::PaintScene;

PaintScene& Scene()
{
    static PaintScene scene(PaintScene::kFullScreen);
    return scene;
}

// The background copied into the work buffer, then the page.
void PaintPage(PaintScene& scene, void (CDrawMain::*page)(CDC*))
{
    std::lock_guard lock(CDisplayData::DataLock());
    scene.draw.CopyBackground();
    (scene.draw.*page)(scene.fullWork.GetDC());
}

void RunPage(benchmark::State& state, void (CDrawMain::*page)(CDC*))
{
    PaintScene& scene = Scene();
    if (scene.Skip(state))
        return;
    PaintPage(scene, page); // fonts warm
    for (auto _ : state) {
        PaintPage(scene, page);
        benchmark::ClobberMemory();
    }
}

// Two value texts, two lines and the marker over the page.
void BM_SetupBalanceFaderPaint(benchmark::State& state)
{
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
    g_AudioNormalInfo.SetupB1 = 4;
    CK7422StringData& slot = g_K7422StringHistory[25];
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
    g_AudioNormalInfo = AudioNormalInfo {};
    g_AudioNormalInfo.SetupItem = 5;
    g_AudioNormalInfo.SetupB2 = 1;
    RunPage(state, &CDrawMain::DrawSetupPhoneList);
}
BENCHMARK(BM_SetupPhoneListPaint)->Unit(benchmark::kMicrosecond);

}
