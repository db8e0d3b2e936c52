// What a full-screen WM_PAINT costs: under the data lock, the background and
// the timer button composed into the work buffer, then one 800x528 copy to
// the window. A second run keeps a writer storing records meanwhile and
// reports how long each side holds the lock (p99).
#include "Tavrin/DisplayData.h"
#include "Tavrin/TavrinGlobals.h"
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "platform/afx/CWnd.h"
#include "platform/graphics/Resource.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class Window : public CWnd {
public:
    // Placed 48 rows above the screen's top, so of the 528 rows the first 48 lie off screen and
    // row 48 lands on screen row 0.
    Window() { CreateEx(0, nullptr, u"bench", WS_POPUP | WS_VISIBLE, 0, -48, kFullWidth, kFullHeight, nullptr, 0); }
    ~Window() override { DestroyWindow(); }
};

// The dialog's buffers and drawing object, set up once.
struct Scene {
    Window window;
    CDrawingMemoryBuffer fullWork, fullBackground, barWork, barBackground;
    bool ready { false };

    Scene()
    {
        platform::gfx::SetResourceDirectory(VELKA_RESOURCE_DIR);
        g_StringDataStore.Init();
        CDC* dc = window.GetDC();
        // The && chain stops at the first buffer that fails and leaves `ready` false; Init then
        // isn't called, and both benchmarks skip.
        ready = fullWork.Create(dc, kFullWidth, kFullHeight, 0) && fullBackground.Create(dc, kFullWidth, kFullHeight, 0)
            && barWork.Create(dc, kBarWidth, kBarHeight, 0) && barBackground.Create(dc, kBarWidth, kBarHeight, 0);
        window.ReleaseDC(dc);
        ready = ready
            && g_DrawMain.Init(
                &window, &fullWork, &fullBackground, &barWork, &barBackground, &g_DisplayData, &g_StringDataStore);
        g_DrawMain.DrawBackground();
        g_DrawMain.CopyBackground();
        g_DrawMain.SetDisplayType(DISPLAY_FULL);
    }
    // Runs before the members are destroyed, so the window and buffers whose addresses Init
    // received still exist here.
    ~Scene() { g_DrawMain.FreeResources(); }

    // OnPaint of the full screen; returns how long the data lock was held.
    Clock::duration Paint(CDC* windowDC)
    {
        CDC* bufferDC = fullWork.GetDC();
        Clock::time_point locked, unlocked;
        {
            std::lock_guard lock(CDisplayData::DataLock());
            // Read only once the lock is held, so time spent waiting for the writer is not counted
            // as holding it.
            locked = Clock::now();
            g_DrawMain.SetTarget(bufferDC, kFullWidth, kFullHeight, kBarHeight);
            g_DrawMain.Paint(bufferDC);
            unlocked = Clock::now();
        }
        // Outside the lock, so a writer need not wait for the copy; the iteration time includes
        // it, the returned duration does not.
        windowDC->BitBlt(0, 0, kFullWidth, kFullHeight, bufferDC, 0, 0, SRCCOPY);
        return unlocked - locked;
    }
};

Scene& TheScene()
{
    // Built on the first call, before either benchmark's timed loop, and shared by both.
    static Scene scene;
    return scene;
}

// Sorts the caller's samples in place; an empty set gives 0.
double P99Microseconds(std::vector<Clock::duration>& samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // Multiplying first keeps the integer division useful: 1000 samples give index 990, 50 give
    // 49, the largest. The index stays below the size.
    const auto at = samples[samples.size() * 99 / 100];
    return std::chrono::duration<double, std::micro>(at).count();
}

void BM_TavrinPaintFull(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no resources");
        return;
    }
    CDC* windowDC = scene.window.GetDC();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Paint(windowDC));
    scene.window.ReleaseDC(windowDC);
}
BENCHMARK(BM_TavrinPaintFull)->Unit(benchmark::kMicrosecond);

void BM_TavrinPaintFullWithWriter(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no resources");
        return;
    }
    std::atomic<bool> stop { false };
    // Needs no lock of its own: only the writer touches it until join(), and it is read after
    // that.
    std::vector<Clock::duration> writerHolds;
    std::thread writer([&] {
        AudioNormalInfo info;
        for (int i = 0; !stop; ++i) {
            info.Volume = i;
            // Unlike in Paint, the clock starts before the call, so a sample covers the whole
            // Store, including any wait inside it.
            const auto start = Clock::now();
            CDisplayData::Store(g_DisplayData.GetAudioNormalInfo(), info);
            writerHolds.push_back(Clock::now() - start);
            std::this_thread::yield();
        }
    });
    std::vector<Clock::duration> paintHolds;
    CDC* windowDC = scene.window.GetDC();
    for (auto _ : state)
        paintHolds.push_back(scene.Paint(windowDC));
    scene.window.ReleaseDC(windowDC);
    // Must precede join(), since the writer loops until it sees the flag.
    stop = true;
    writer.join();
    state.counters["paint_hold_p99_us"] = P99Microseconds(paintHolds);
    state.counters["store_p99_us"] = P99Microseconds(writerHolds);
}
BENCHMARK(BM_TavrinPaintFullWithWriter)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
