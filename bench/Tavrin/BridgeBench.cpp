// Tavrin's main dialog with the real bridge library on a pseudo-terminal.
//
//   BM_VoltageToPresent  a voltage frame (0x2001) written to the pty master,
//                        until the headless back-end's present after the
//                        paint that covers the rectangle its handler
//                        invalidated has ended (full screen up): p50, p99,
//                        p99.9 and the maximum, once the link's start-up
//                        sequence is over (a frame that meets it waits for it:
//                        first_us, not counted). Goals: p99 < 5 ms, maximum
//                        under one 20 ms frame on a busy machine. Frames:
//                        VELKA_BENCH_FRAMES (10000).
//   BM_IdleCpu           CPU of this process (dialog, bridge, render thread)
//                        with velka-sim as an idle module in another process,
//                        in % of one core (getrusage). Goal: < 0.5 %. Measured
//                        over VELKA_BENCH_IDLE_SECONDS (default 2; the goal is
//                        stated for 10).
#include "Tavrin/BridgeDll.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/TavrinDlg.h"
#include "Tavrin/TavrinGlobals.h"
#include "bench/Tavrin/RunningTavrin.h"
#include "bench/support/IdleModule.h"
#include "bench/support/PresentHook.h"
#include "platform/File.h"
#include "platform/Text.h"
#include "platform/window/WindowHooks.h"
#include "tools/velka-sim/Link.h"
#include "tools/velka-sim/Wire.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using namespace velka::bench;

// Reads what the host writes, so its configuration frames never fill the
// pty, and counts the frames (each ends with the flag 0x7E).
class Drain {
public:
    explicit Drain(velka::sim::ILink& link)
        : m_thread([this, &link] {
            BYTE buffer[256];
            while (!m_stop) {
                const int n = link.Read(buffer, sizeof buffer, 20);
                m_frames += static_cast<int>(std::count(buffer, buffer + std::max(n, 0), BYTE { 0x7E }));
            }
        })
    {
    }
    ~Drain()
    {
        m_stop = true;
        m_thread.join();
    }
    int Frames() const { return m_frames; }

private:
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_frames { 0 };
    std::thread m_thread;
};

// The host's start-up sequence: a configuration, then four pairs of
// configuration and refresh 100 ms apart.
constexpr int kStartupFrames = 9;

bool Covers(const std::vector<RECT>& region, const RECT& rect)
{
    // The painted region is a set of bands; the rectangle is covered when its
    // area is, which for the voltage digits is one band holding it.
    return std::any_of(region.begin(), region.end(), [&](const RECT& r) {
        return r.left <= rect.left && r.top <= rect.top && r.right >= rect.right && r.bottom >= rect.bottom;
    });
}

void BM_VoltageToPresent(benchmark::State& state)
{
    TavrinScratch scratch("bridge-bench");
    velka::sim::PtyLink link;
    if (!link.IsOpen()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    Drain drain(link);
    RunningTavrin tavrin(scratch, link.Path());
    BenchDialog& dialog = tavrin.Dialog();
    if (!g_BridgeDll.IsLoaded()) {
        state.SkipWithError("bridge library not loaded");
        return;
    }
    // No auto-hide: the full screen stays up however long the run takes.
    std::ofstream(platform::NativePath(dialog.Settings().Path()), std::ios::binary) << "3\r\n0\r\n0\r\n0\r\n";
    dialog.ShowFull(0);

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<RECT> pending; // invalidated on the dialog since the frame went out
    std::optional<Clock::time_point> covered;
    bool painted = false; // the covering paint ended; its present follows
    const HWND hwnd = dialog.m_hWnd;
    platform::window::Observers observers;
    observers.on_invalidate = [&](const platform::window::InvalidateRecord& record) {
        if (record.hwnd != hwnd || record.whole)
            return;
        std::lock_guard lock(mutex);
        pending.push_back(record.rect);
    };
    observers.on_end_paint = [&](const platform::window::PaintRecord& record) {
        std::lock_guard lock(mutex);
        if (record.hwnd != hwnd || pending.empty() || covered)
            return;
        if (std::all_of(pending.begin(), pending.end(), [&](const RECT& r) { return Covers(record.region, r); }))
            painted = true;
    };
    velka::bench::PresentHook presents([&] {
        const Clock::time_point now = Clock::now();
        std::lock_guard lock(mutex);
        if (painted && !covered) {
            covered = now;
            changed.notify_all();
        }
    });
    std::this_thread::sleep_for(100ms); // the full screen's own first paint
    platform::window::SetObservers(observers);

    int frame = 0;
    // Microseconds from the frame's write to the end of the present that
    // shows it; none when it did not show within 200 ms.
    const auto present = [&]() -> std::optional<double> {
        // 12.4 V and 12.5 V in turn: each frame is a change.
        const BYTE data[] = { static_cast<BYTE>(124 + frame++ % 2), 0, 3, 0, 0, 0, 0, 0 };
        const velka::sim::Bytes bytes = velka::sim::BuildFrame(velka::sim::MakeMessage(0x2001, data, sizeof data));
        {
            std::lock_guard lock(mutex);
            pending.clear();
            covered.reset();
            painted = false;
        }
        link.Write(bytes, 0);
        const Clock::time_point sent = Clock::now();
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, 200ms, [&] { return covered.has_value(); }))
            return std::nullopt;
        return std::chrono::duration<double, std::micro>(*covered - sent).count();
    };
    // A frame sent while the link starts waits out the serial thread's pause
    // before its first read (the start-up sequence's 200 ms): measured apart,
    // as first_us. Counted in, it made the maximum of every run (80-120 ms).
    const std::optional<double> first = present();
    WaitFor([&] { return drain.Frames() >= kStartupFrames; }, 5s);
    for (int i = 0; i < 10; ++i)
        present(); // the digits' bitmaps and glyphs in the caches

    MeasurePresents(state, present);
    platform::window::SetObservers({});
    state.counters["first_us"] = first.value_or(-1);
}
BENCHMARK(BM_VoltageToPresent)
    ->Iterations(EnvInt("VELKA_BENCH_FRAMES", 10000))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_IdleCpu(benchmark::State& state)
{
    TavrinScratch scratch("bridge-bench");
    const std::string port = (scratch.path / "com4").string();
    IdleModule module(VELKA_BIN_DIR "/velka-sim", port, { "--set", "version=14" });
    if (!module.Ready()) {
        state.SkipWithError("velka-sim did not start");
        return;
    }
    RunningTavrin tavrin(scratch, port);
    if (!WaitFor([&] { return tavrin.Dialog().IsModuleAccepted(); }, 10s)) {
        state.SkipWithError("the module was not accepted");
        return;
    }
    std::this_thread::sleep_for(500ms); // start-up and the first announcement settle
    MeasureIdleCpu(state, EnvInt("VELKA_BENCH_IDLE_SECONDS", 2));
}
BENCHMARK(BM_IdleCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}

BENCHMARK_MAIN();
