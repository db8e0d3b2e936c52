// One WM_PAINT of the full screen through CDrawMain::Paint, under the data
// lock, fonts warm: a CD-file play screen (picture, song rows, glyphs,
// icons, volume, button bar, climate layer) and the clock screen. The floor
// is the 1.7 MB background copy (BM_FullScreenBackgroundCopy). Also the
// play screens' centre alone and their paint clipped to the play time.
#include "bench/Tavrin/paint/PaintScene.h"
#include "platform/Text.h"

#include <array>
#include <benchmark/benchmark.h>
#include <mutex>
#include <vector>

namespace {

using velka::bench::PaintScene;

// The clock screen shows the last tick's time.
struct ClockScene : PaintScene {
    ClockScene()
        : PaintScene(kFullScreen)
    {
        if (ready)
            draw.OnClockTick(CTime(2013, 9, 11, 13, 7, 0));
    }
};

PaintScene& Scene()
{
    static ClockScene scene;
    return scene;
}

void Climate()
{
    g_AHUStatusInfo = AHUStatusInfo { 3, 2, 1, 1, 1, 5, 1, 1 };
    g_AHUSetTempInfo.LeftSetTemperature = 22.5;
    g_AHUSetTempInfo.RightSetTemperature = 23.0;
    g_AHUExternaltempInfo.OutsideTemperature = 18;
    g_AHUExternaltempInfo.OutsideTemperatureValid = 1;
    g_ModuleStatusInfo.Voltage = 12.6;
}

void BM_FullScreenCDFilePlay(benchmark::State& state)
{
    PaintScene& scene = Scene();
    if (scene.Skip(state))
        return;
    Climate();
    g_AudioNormalInfo = AudioNormalInfo {};
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_MP3CD_PLAY_2;
    g_AudioNormalInfo.Indicator0 = 1;
    g_AudioNormalInfo.Volume = 17;
    g_AudioNormalInfo.Indicator1 = 1;
    g_AudioNormalInfo.SoundField = 2;
    g_AudioNormalInfo.Mute = 1;
    g_AudioNormalInfo.Lock = 1;
    g_AudioDiscInfo.DiscIcon = 1;
    g_AudioDiscInfo.UsbIcon = 1;
    g_AudioDiscInfo.VoiceRecognition = 1;
    platform::CopyText(&g_AudioMediaPlayInfo.PlayTime, u"0:03:07");
    g_AudioMediaPlayInfo.PlayState = 3;
    g_AudioMediaPlayInfo.PlayMode = 3;
    g_AudioMediaPlayInfo.NumberA = 12;
    g_AudioMediaPlayInfo.NumberB = 20;
    CK7CANStringData& slot = g_K7CANStringHistory[7];
    slot.m_nCount = 3;
    platform::CopyText(&slot.m_szTexts[0], u"봄날의 노래 Album");
    platform::CopyText(&slot.m_szTexts[1], u"가수 이름 Artist");
    platform::CopyText(&slot.m_szTexts[2], u"01 봄날 Spring day.mp3");
    std::array<BYTE, kPicturePixels> pixels {};
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<BYTE>(i * 7);
    scene.draw.RenderPicture(pixels.data(), 100, AUDIO_MODE_MP3CD_PLAY_2);
    scene.draw.ShowSourceScreen();
    scene.Paint(DISPLAY_FULL); // fonts warm
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Paint(DISPLAY_FULL));
}
BENCHMARK(BM_FullScreenCDFilePlay)->Unit(benchmark::kMicrosecond);

void BM_FullScreenClock(benchmark::State& state)
{
    PaintScene& scene = Scene();
    if (scene.Skip(state))
        return;
    Climate();
    g_AudioNormalInfo = AudioNormalInfo {};
    scene.draw.ShowClockScreen();
    scene.Paint(DISPLAY_FULL);
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Paint(DISPLAY_FULL));
}
BENCHMARK(BM_FullScreenClock)->Unit(benchmark::kMicrosecond);

// The centre of the disc-file, USB and iPod play screens alone (song rows,
// glyphs, icons, the default picture) on the background, and the same
// screen's paint clipped to the play time that changes every second.
void SetPlayScreen(int mode)
{
    g_AudioNormalInfo = AudioNormalInfo {};
    g_AudioNormalInfo.AudioMode = mode;
    g_AudioDiscInfo.VoiceRecognition = 1;
    AudioPlayInfo* const records[] = { &g_AudioMediaPlayInfo, &g_AudioUSBPlayInfo, &g_AudioIPODPlayInfo };
    for (AudioPlayInfo* record : records) {
        platform::CopyText(&record->PlayTime, u"0:03:07");
        record->PlayState = 2;
        record->PlayMode = 3;
        record->PlayValue = 40;
        record->NumberA = 12;
        record->NumberB = 20;
    }
    for (int index : { 7, 8, 9 }) {
        CK7CANStringData& slot = g_K7CANStringHistory[static_cast<std::size_t>(index)];
        slot.m_nCount = 3;
        platform::CopyText(&slot.m_szTexts[0], u"봄날의 노래 Album");
        platform::CopyText(&slot.m_szTexts[1], u"가수 이름 Artist");
        platform::CopyText(&slot.m_szTexts[2], u"01 봄날 Spring day.mp3");
    }
}

constexpr int kPlayModes[] = { AUDIO_MODE_MP3CD_PLAY_2, AUDIO_MODE_USB_PLAY_2, AUDIO_MODE_IPOD_PLAY };
constexpr void (CDrawMain::*kPlayPainters[])(CDC*)
    = { &CDrawMain::DrawMP3CDPlay, &CDrawMain::DrawUSBPlay, &CDrawMain::DrawIPODPlay };

// The scene on the play screen of the benchmark's source; null when skipped.
PaintScene* PlayScene(benchmark::State& state)
{
    PaintScene& scene = Scene();
    if (scene.Skip(state))
        return nullptr;
    Climate();
    SetPlayScreen(kPlayModes[state.range(0)]);
    return &scene;
}

void BM_PlayScreenCentre(benchmark::State& state)
{
    PaintScene* play = PlayScene(state);
    if (!play)
        return;
    PaintScene& scene = *play;
    CDC* dc = scene.fullWork.GetDC();
    const auto painter = kPlayPainters[state.range(0)];
    auto paint = [&] {
        std::lock_guard lock(CDisplayData::DataLock());
        scene.draw.CopyBackground();
        scene.draw.DrawCentreFrame(dc);
        (scene.draw.*painter)(dc);
    };
    paint(); // fonts warm
    for (auto _ : state)
        paint();
}
BENCHMARK(BM_PlayScreenCentre)->DenseRange(0, 2)->ArgNames({ "source" })->Unit(benchmark::kMicrosecond);

void BM_PlayTimeClippedPaint(benchmark::State& state)
{
    PaintScene* play = PlayScene(state);
    if (!play)
        return;
    PaintScene& scene = *play;
    scene.draw.ShowSourceScreen();
    const std::vector<RECT> region(g_rcPlayTimeDigits.begin(), g_rcPlayTimeDigits.end());
    scene.Paint(DISPLAY_FULL); // fonts warm
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Paint(DISPLAY_FULL, region));
}
BENCHMARK(BM_PlayTimeClippedPaint)->DenseRange(0, 2)->ArgNames({ "source" })->Unit(benchmark::kMicrosecond);

// The floor of every full paint: the background copied into the target.
void BM_FullScreenBackgroundCopy(benchmark::State& state)
{
    PaintScene& scene = Scene();
    if (scene.Skip(state))
        return;
    for (auto _ : state)
        scene.draw.CopyBackground();
}
BENCHMARK(BM_FullScreenBackgroundCopy)->Unit(benchmark::kMicrosecond);

}
