// Message bus latency between two processes on a private dbus-daemon:
// a broadcast there and back (another process echoes it), and a sent
// message's round trip. Reported per iteration with the 99th percentile.
#include "platform/Sync.h"
#include "platform/bus/Bus.h"
#include "platform/window/Window.h"
#include "tests/platform/services/BusFixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One peer process is started on a private bus and shared by both benchmarks, which skip
// themselves when its window was not found. The broadcast benchmark matches each answer to its
// question by a running number, while the send benchmark relies on the call blocking until the
// reply. Both collect one duration per iteration and turn the list into percentiles after the
// loop.
struct Peer {
    Peer()
    {
        if (!bus.ok())
            return;
        program = std::make_unique<velka::test::Program>(bus.dir(), "peer",
            std::vector<std::string> { VELKA_MSG, "window", "BenchPeer", "--echo", "BENCH_PING", "BENCH_PONG" });
        if (program->WaitErr("ready"))
            hwnd = FindWindowW(nullptr, u"BenchPeer");
    }
    // Declared before the program, so it is built first and destroyed last: the program's owner
    // goes while the bus object still exists.
    velka::test::PrivateBus bus;
    std::unique_ptr<velka::test::Program> program;
    HWND hwnd { nullptr };
};

// The peer starts on the first call, not at program start. A failed start is kept too, so later
// callers see the same null window and no retry happens.
Peer& ThePeer()
{
    static Peer peer;
    return peer;
}

void ReportP99(benchmark::State& state, std::vector<double>& micros)
{
    // Without samples, size() - 1 would wrap around and the indexing below would read past the
    // end.
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    // With 1000 samples this is index 990, with 50 it is index 49, the largest.
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

LRESULT Quiet(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void BM_BroadcastThereAndBack(benchmark::State& state)
{
    Peer& peer = ThePeer();
    if (!peer.hwnd) {
        state.SkipWithError("no private bus or peer");
        return;
    }
    WNDCLASSW wc;
    wc.lpfnWndProc = Quiet;
    wc.lpszClassName = u"BenchWindow";
    RegisterClassW(&wc);
    // The answer returns as a broadcast, which goes to top-level windows, so this thread needs one
    // before the first ping.
    HWND own = CreateWindowExW(0, u"BenchWindow", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // Equal names give equal message numbers in both processes, so these must match the names
    // passed to the peer.
    UINT ping = RegisterWindowMessageW(u"BENCH_PING"), pong = RegisterWindowMessageW(u"BENCH_PONG");
    std::vector<double> micros;
    WPARAM n = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        PostMessageW(HWND_BROADCAST, ping, ++n, 0);
        MSG msg;
        bool answered = false;
        // Other messages, such as this thread's own copy of the ping, are taken and dropped.
        // Comparing wParam with n keeps an answer to an earlier ping from ending this wait.
        while (!answered && GetMessageW(&msg, nullptr, 0, 0) > 0)
            answered = msg.message == pong && msg.wParam == n;
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    ReportP99(state, micros);
    DestroyWindow(own);
}
// Real time, because the thread mostly waits for the other process and CPU time would leave that
// out.
BENCHMARK(BM_BroadcastThereAndBack)->UseRealTime();

void BM_SendRoundTrip(benchmark::State& state)
{
    Peer& peer = ThePeer();
    if (!peer.hwnd) {
        state.SkipWithError("no private bus or peer");
        return;
    }
    std::vector<double> micros;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(SendMessageW(peer.hwnd, WM_USER + 7, 1, 2));
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    ReportP99(state, micros);
}
BENCHMARK(BM_SendRoundTrip)->UseRealTime();

}

BENCHMARK_MAIN();
