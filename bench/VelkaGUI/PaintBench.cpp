// What VelkaGUI's paints cost, each beside one 799x622 frame copy in the
// same run: the richest full screen (USB file play with two Hangul lines,
// the header, the climate band) and the climate bar. The same full screen
// with empty texts gives the share the texts take.
#include "VelkaGUI/VelkaGUI/Zaziziv/Layout.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/ZovazodUdozOzar.h"
#include "bench/support/AllocationCount.h"
#include "bench/support/FieldToWhole.h"
#include "platform/afx/CWndDC.h"
#include "tests/support/VelkaPaintScene.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using velka::test::VelkaPaintScene;

struct Scene : VelkaPaintScene {
    bool ready { false };

    Scene()
    {
        ready = Create(VELKA_RESOURCE_DIR);
        audio.Volume = 21;
        audio.BtState = 224;
        audio.CallActive = 1;
        audio.DiscPresent = { 1, 1, 1, 0, 1, 0 };
        audio.CurrentDiscSlot = 2;
        audio.PlayMode = 10;
        audio.EqPreset = 3;
        audio.FileNumber = 12;
        audio.FileCount = 345;
        audio.DiscTimeText = u"0342";
        ahu.LeftTemp = 22.5;
        ahu.RightTemp = 24.0;
        ahu.FanSpeed = 5;
        ahu.OutsideTemp = -7;
        ahu.AirDirection = 3;
        ahu.AutoAC = 5;
        Texts(u"내 음악 폴더", u"봄날 - 방탄소년단");
        Screen(CZovazodUdozOzar::kAudioScreenSource, 36);
    }
    void Texts(const std::u16string& first, const std::u16string& second)
    {
        audio.Texts[0] = first;
        audio.Texts[1] = second;
        audio.TextCount = 2;
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_VelkaFrameCopy(benchmark::State& state)
{
    Scene& scene = TheScene();
    CDrawingMemoryBuffer copy;
    if (!scene.ready || !copy.Create(scene.full.GetDC(), velka::test::kVelkaFullCx, velka::test::kVelkaFullCy, 0)) {
        state.SkipWithError("no resources");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(copy.GetDC()->BitBlt(
            0, 0, velka::test::kVelkaFullCx, velka::test::kVelkaFullCy, scene.full.GetDC(), 0, 0, SRCCOPY));
}
BENCHMARK(BM_VelkaFrameCopy)->Unit(benchmark::kMicrosecond);

void BM_VelkaPaintFull(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no resources");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.PaintFull());
}
BENCHMARK(BM_VelkaPaintFull)->Unit(benchmark::kMicrosecond);

// The same screen with every text empty (the fonts are still made).
void BM_VelkaPaintFullEmptyTexts(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no resources");
        return;
    }
    const VuvazidAudioInfo audio = scene.audio;
    const VuvazidAHUInfo ahu = scene.ahu;
    scene.Texts(u"", u"");
    scene.audio.Volume = 40;
    scene.audio.DiscTimeText.clear();
    scene.ahu.LeftTemp = 0.0;
    scene.ahu.RightTemp = 0.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.PaintFull());
    scene.audio = audio;
    scene.ahu = ahu;
}
BENCHMARK(BM_VelkaPaintFullEmptyTexts)->Unit(benchmark::kMicrosecond);

void BM_VelkaPaintBar(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no resources");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.PaintBar());
}
BENCHMARK(BM_VelkaPaintBar)->Unit(benchmark::kMicrosecond);

// The radio screen's 290x68 frequency repainted through its clip against the
// whole screen, alternating in one run: `clipped_to_whole` is the ratio of
// their times; `allocations_clipped` and `allocations_whole` what each paint
// allocates once warm (the drawing object's buffer none: it is kept).
void BM_VelkaFrequencyAgainstWhole(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no resources");
        return;
    }
    using Clock = std::chrono::steady_clock;
    const VuvazidAudioInfo audio = scene.audio;
    scene.audio.Band = 4;
    scene.audio.FrequencyText = u"107.7";
    scene.Screen(CZovazodUdozOzar::kAudioScreenSource, 4);
    const std::vector<RECT> frequency { g_rcRadioFrequency };
    scene.PaintFull();
    scene.PaintFull(frequency);
    Clock::duration clipped {};
    Clock::duration whole {};
    long clippedAllocations = 0;
    long wholeAllocations = 0;
    for (auto _ : state) {
        const long before = velka::bench::AllocationCount();
        const auto start = Clock::now();
        scene.PaintFull(frequency);
        const auto middle = Clock::now();
        const long between = velka::bench::AllocationCount();
        scene.PaintFull();
        whole += Clock::now() - middle;
        clipped += middle - start;
        clippedAllocations += between - before;
        wholeAllocations += velka::bench::AllocationCount() - between;
    }
    state.counters["clipped_to_whole"]
        = whole.count() ? static_cast<double>(clipped.count()) / static_cast<double>(whole.count()) : 0.0;
    state.counters["clipped_us"]
        = std::chrono::duration<double, std::micro>(clipped).count() / static_cast<double>(state.iterations());
    const auto perPaint
        = [&](long count) { return static_cast<double>(count) / static_cast<double>(state.iterations()); };
    state.counters["allocations_clipped"] = perPaint(clippedAllocations);
    state.counters["allocations_whole"] = perPaint(wholeAllocations);
    scene.audio = audio;
    scene.Screen(CZovazodUdozOzar::kAudioScreenSource, 36);
}
BENCHMARK(BM_VelkaFrequencyAgainstWhole)->Unit(benchmark::kMicrosecond);

// The dialog's window: its WM_PAINT paints the drawing object onto the paint
// DC, limited to the update region.
class PresentWindow : public CWnd {
public:
    explicit PresentWindow(CZovazodUdozOzar& draw)
        : m_draw(draw)
    {
        CreateEx(0, nullptr, u"present", WS_POPUP, 0, -zaziziv::kTopMargin, zaziziv::kOverlayWidth,
            zaziziv::kFullHeight, nullptr, 0);
        ShowWindow(SW_SHOW);
        UpdateWindow();
    }
    ~PresentWindow() override { DestroyWindow(); }

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        RECT client {};
        GetClientRect(&client);
        m_draw.SetTarget(&dc, client.right - client.left, client.bottom - client.top + zaziziv::kTopMargin);
        m_draw.Paint(dc.m_ps.region);
    }
    BOOL OnEraseBkgnd(CDC*) override { return FALSE; }

private:
    CZovazodUdozOzar& m_draw;
};

// The radio frequency changed, end to end: invalidated, painted and presented
// to the headless back-end, against the whole screen's repaint and present.
void BM_VelkaFieldToWhole(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no resources");
        return;
    }
    const VuvazidAudioInfo audio = scene.audio;
    scene.audio.Band = 4;
    scene.audio.FrequencyText = u"107.7";
    scene.Screen(CZovazodUdozOzar::kAudioScreenSource, 4);
    scene.draw.SetDisplayMode(CZovazodUdozOzar::kModeFull);
    {
        velka::bench::HeadlessDisplay display;
        PresentWindow window(scene.draw);
        velka::bench::MeasureFieldToWhole(
            state,
            [&] {
                window.InvalidateRect(&g_rcRadioFrequency, FALSE);
                window.UpdateWindow();
            },
            [&] {
                window.InvalidateRect(nullptr, FALSE);
                window.UpdateWindow();
            });
    }
    scene.audio = audio;
    scene.Screen(CZovazodUdozOzar::kAudioScreenSource, 36);
}
BENCHMARK(BM_VelkaFieldToWhole)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
