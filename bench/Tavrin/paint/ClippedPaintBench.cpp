// The paint that follows one changed field of the full screen (the voltage,
// the FM frequency), clipped to that field's invalidated rectangles, against
// the whole repaint and against the frame copy to the window that ends every
// WM_PAINT, measured in the same run: the iteration time is the clipped
// paint; the counters are its ratios to the other two and what the clipped
// and the whole paint allocate once warm.
#include "bench/Tavrin/paint/PaintScene.h"
#include "bench/support/AllocationCount.h"
#include "platform/Text.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

using velka::bench::PaintScene;
using Clock = std::chrono::steady_clock;

PaintScene& Scene()
{
    static PaintScene scene(PaintScene::kFullScreen);
    return scene;
}

// What the handlers invalidate for each field.
std::vector<RECT> FieldRegion(int field)
{
    if (field == 0)
        return { g_rcVoltageDigits.begin(), g_rcVoltageDigits.end() };
    return { g_rcFrequency, g_rcPresetNumber, g_rcRadioText };
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_ClippedFieldPaint(benchmark::State& state)
{
    PaintScene& scene = Scene();
    if (scene.Skip(state))
        return;
    RadioScreen(scene);
    const std::vector<RECT> region = FieldRegion(static_cast<int>(state.range(0)));
    CDrawingMemoryBuffer screen;
    CDC* windowDC = scene.window.GetDC();
    const bool made = screen.Create(windowDC, kFullWidth, kFullHeight, RGB(0, 0, 0));
    scene.window.ReleaseDC(windowDC);
    if (!made) {
        state.SkipWithError("no screen buffer");
        return;
    }
    scene.Paint(DISPLAY_FULL); // fonts warm
    scene.Paint(DISPLAY_FULL, region);
    double clipped = 0, full = 0, copy = 0;
    long clippedAllocations = 0, fullAllocations = 0;
    for (auto _ : state) {
        const long a0 = velka::bench::AllocationCount();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(scene.Paint(DISPLAY_FULL, region));
        const auto t1 = Clock::now();
        const long a1 = velka::bench::AllocationCount();
        benchmark::DoNotOptimize(scene.Paint(DISPLAY_FULL));
        const auto t2 = Clock::now();
        clippedAllocations += a1 - a0;
        fullAllocations += velka::bench::AllocationCount() - a1;
        benchmark::DoNotOptimize(
            screen.GetDC()->BitBlt(0, 0, kFullWidth, kFullHeight, scene.fullWork.GetDC(), 0, 0, SRCCOPY));
        const auto t3 = Clock::now();
        clipped += Seconds(t1 - t0);
        full += Seconds(t2 - t1);
        copy += Seconds(t3 - t2);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    if (full > 0 && copy > 0) {
        state.counters["to_full_repaint"] = clipped / full;
        state.counters["to_frame_copy"] = clipped / copy;
    }
    const auto perPaint
        = [&](long count) { return static_cast<double>(count) / static_cast<double>(state.iterations()); };
    state.counters["allocations_clipped"] = perPaint(clippedAllocations);
    state.counters["allocations_whole"] = perPaint(fullAllocations);
}
BENCHMARK(BM_ClippedFieldPaint)->Arg(0)->Arg(1)->ArgNames({ "field" })->UseManualTime()->Unit(benchmark::kMicrosecond);

}
