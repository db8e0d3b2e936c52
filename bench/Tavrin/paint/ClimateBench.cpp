// One WM_PAINT of the climate bar and of the audio bar (a file source with
// its three texts under the volume overlay) through CDrawMain::Paint, under
// the data lock, fonts warm.
#include "bench/Tavrin/paint/PaintScene.h"
#include "platform/Text.h"

#include <benchmark/benchmark.h>
#include <mutex>

namespace {

using velka::bench::PaintScene;

PaintScene& Scene()
{
    static PaintScene scene(PaintScene::kBar);
    return scene;
}

void BM_ClimateBarPaint(benchmark::State& state)
{
    PaintScene& scene = Scene();
    if (scene.Skip(state))
        return;
    g_AHUStatusInfo = AHUStatusInfo { 3, 2, 1, 1, 1, 5, 1, 1 };
    g_AHUSetTempInfo.LeftSetTemperature = 22.5;
    g_AHUSetTempInfo.RightSetTemperature = 31.5;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Paint(DISPLAY_AHU_BAR));
}
BENCHMARK(BM_ClimateBarPaint)->Unit(benchmark::kMicrosecond);

void BM_AudioBarFilePaint(benchmark::State& state)
{
    PaintScene& scene = Scene();
    if (scene.Skip(state))
        return;
    scene.draw.ShowAudioBarSource();
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_USB_PLAY;
    g_AudioNormalInfo.Indicator0 = 1;
    g_AudioNormalInfo.Volume = 27;
    g_K7CANStringHistory[3].m_nCount = 2;
    platform::CopyText(&g_K7CANStringHistory[3].m_szTexts[1], u"01 - 노래 제목 Song title.mp3");
    g_AudioUSBPlayInfo.NumberB = 123;
    platform::CopyText(&g_AudioUSBPlayInfo.PlayTime, u"0:03:21");
    scene.Paint(DISPLAY_AUDIO_BAR); // fonts warm
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Paint(DISPLAY_AUDIO_BAR));
}
BENCHMARK(BM_AudioBarFilePaint)->Unit(benchmark::kMicrosecond);

}
