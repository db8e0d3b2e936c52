// The full screen's background copy plus a three-row list with its scroll
// bar, and plus the incoming call with its keypad, under the data lock, fonts
// warm. The painters are called directly until the screens' dispatcher
// reaches them.
#include "bench/Tavrin/paint/PaintScene.h"
#include "platform/Text.h"
#include "platform/graphics/TextSink.h"

#include <benchmark/benchmark.h>
#include <initializer_list>
#include <mutex>
#include <string>

namespace {

using velka::bench::PaintScene;

// One paint outside the timing, warming the fonts; its text count shows
// that the screen really drew.
template <class Paint>
void Warm(benchmark::State& state, Paint&& paint)
{
    platform::gfx::TextRecorder texts;
    paint();
    state.counters["texts"] = static_cast<double>(texts.Calls().size());
}

PaintScene& Scene()
{
    static PaintScene scene(PaintScene::kFullScreen);
    return scene;
}

void SetTexts(char16_t (&texts)[kSlotTextCount][kSlotTextLength], std::initializer_list<std::u16string> values)
{
    int i = 0;
    for (const auto& value : values)
        platform::CopyText(&texts[i++], value);
}

void BM_ThreeRowListPaint(benchmark::State& state)
{
    PaintScene& scene = Scene();
    if (scene.Skip(state))
        return;
    CK7422StringData& slot = g_K7422StringHistory[7];
    slot.m_nCount = 4;
    slot.m_nScreenCode = 7;
    slot.m_nAttribute2 = 2;
    SetTexts(slot.m_szTexts, { u"MP3 폴더", u"01 봄날.mp3", u"02 여름밤.mp3", u"03 가을.mp3" });
    g_AudioDiscInfo.DiscWord0 = 2;
    g_AudioDiscInfo.DiscWord2 = 5;
    g_AudioNormalInfo.SoundField2 = 2;
    CDC* dc = scene.fullWork.GetDC();
    auto paint = [&] {
        std::lock_guard lock(CDisplayData::DataLock());
        scene.draw.CopyBackground();
        scene.draw.DrawMP3CDList(dc);
    };
    Warm(state, paint);
    for (auto _ : state)
        paint();
}
BENCHMARK(BM_ThreeRowListPaint)->Unit(benchmark::kMicrosecond);

void BM_IncomingCallPaint(benchmark::State& state)
{
    PaintScene& scene = Scene();
    if (scene.Skip(state))
        return;
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_PHONE_INCOMING_CALL;
    g_AudioNormalInfo.SoundField3 = 9;
    g_AudioBTInfo.PhoneState = 2;
    g_AudioBTInfo.PhoneWord1 = 94;
    CK7CANStringData& slot = g_K7CANStringHistory[14];
    slot.m_nCount = 2;
    slot.m_nKind = 14;
    SetTexts(slot.m_szTexts, { u"홍길동", u"010-1234-5678" });
    CDC* dc = scene.fullWork.GetDC();
    auto paint = [&] {
        std::lock_guard lock(CDisplayData::DataLock());
        scene.draw.CopyBackground();
        scene.draw.DrawIncomingCall(dc);
    };
    Warm(state, paint);
    for (auto _ : state)
        paint();
}
BENCHMARK(BM_IncomingCallPaint)->Unit(benchmark::kMicrosecond);

}
