// Costs of the window system's paths: a posted message, a cross-thread send,
// an invalidate-and-paint of the overlay, composing the screen, a snapshot.
#include "platform/Sync.h"
#include "platform/graphics/Gdi.h"
#include "platform/window/Display.h"
#include "platform/window/ScreenPresenter.h"
#include "platform/window/Window.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// A single window class serves these benchmarks: its procedure fills whatever needs painting and
// answers WM_APP with a cheap result. Those that run on one thread drain the queue with Pump
// before timing, so the overlay's first paint is not measured, and destroy the window after the
// loop. The cross-thread one instead gives the window to a second thread with its own message
// loop.
LRESULT FillProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint also validates the update region. Without it WM_PAINT would keep coming back
        // and Pump would not finish.
        HDC hdc = BeginPaint(hwnd, &ps);
        HBRUSH brush = CreateSolidBrush(RGB(32, 48, 64));
        FillRect(hdc, &ps.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (message == WM_APP)
        return lParam + 1;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND Overlay()
{
    // Registration runs once per process, on the first call from whichever thread, although each
    // benchmark creates a window of its own.
    static bool registered = [] {
        WNDCLASSW cls;
        cls.lpfnWndProc = &FillProc;
        cls.lpszClassName = u"BenchWindow";
        return RegisterClassW(&cls) != FALSE;
    }();
    (void)registered;
    // At y -48 with a height of 528 the window ends at screen row 480, and its row 48 is screen
    // row 0.
    return CreateWindowExW(WS_EX_TOPMOST, u"BenchWindow", u"VELKA", WS_POPUP | WS_VISIBLE, 0, -48, 800, 528, nullptr,
        nullptr, nullptr, nullptr);
}

// PeekMessageW does not wait, so this returns as soon as the calling thread's queue is empty.
void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

void BM_PostAndDispatch(benchmark::State& state)
{
    HWND hwnd = Overlay();
    Pump();
    MSG msg;
    for (auto _ : state) {
        PostMessageW(hwnd, WM_APP, 0, 1);
        // The queue was drained before the loop, so the message taken here is the one just posted.
        PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
        benchmark::DoNotOptimize(DispatchMessageW(&msg));
    }
    DestroyWindow(hwnd);
}
BENCHMARK(BM_PostAndDispatch);

void BM_CrossThreadSend(benchmark::State& state)
{
    std::atomic<HWND> hwnd { nullptr };
    std::thread owner([&] {
        // A window belongs to the thread that creates it. Creating it here makes the sends below
        // cross threads, and the loop that follows has to run for them to be answered.
        hwnd = Overlay();
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0))
            DispatchMessageW(&msg);
        // Destroyed here because only the owning thread may destroy a window.
        DestroyWindow(hwnd);
    });
    // The handle is the signal that the window exists; sending earlier would go to a null window.
    while (!hwnd.load())
        Sleep(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(SendMessageW(hwnd, WM_APP, 0, 1));
    // WM_QUIT makes GetMessageW return 0, which ends the owner's loop. Without it join would wait
    // forever.
    PostThreadMessageW(GetWindowThreadProcessId(hwnd, nullptr), WM_QUIT, 0, 0);
    owner.join();
}
BENCHMARK(BM_CrossThreadSend)->UseRealTime();

// One 800x48 bar's worth of update on the full-screen overlay, painted.
void BM_InvalidateAndPaint(benchmark::State& state)
{
    HWND hwnd = Overlay();
    Pump();
    // In window coordinates: rows 48 to 96 are screen rows 0 to 48, the top of the visible part.
    RECT bar { 0, 48, 800, 96 };
    for (auto _ : state) {
        InvalidateRect(hwnd, &bar, FALSE);
        Pump();
    }
    DestroyWindow(hwnd);
}
BENCHMARK(BM_InvalidateAndPaint);

void BM_ComposeScreen(benchmark::State& state)
{
    HWND hwnd = Overlay();
    Pump();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::display::ComposeScreen());
    DestroyWindow(hwnd);
}
BENCHMARK(BM_ComposeScreen);

// The kept screen brought up to date for one 290x68 field against the whole
// screen, alternating in one run: `rect_to_whole` is the ratio to the
// presenter's whole recompose, `rect_to_compose_screen` to a fresh whole
// compose (what every present did before the screen was kept).
void BM_ComposeFieldAgainstWhole(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    HWND hwnd = Overlay();
    Pump();
    platform::display::ScreenPresenter presenter;
    // The first present happens before the timing, so the first field is measured against a screen
    // that is already kept.
    presenter.Present();
    const RECT field { 252, 93, 542, 161 };
    const RECT screen { 0, 0, platform::display::kWidth, platform::display::kHeight };
    Clock::duration rect {}, whole {}, fresh {};
    for (auto _ : state) {
        // Neighbouring spans share a clock reading, so the three parts of an iteration follow each
        // other without gaps, under nearly the same load.
        const auto t0 = Clock::now();
        presenter.Invalidate(field);
        benchmark::DoNotOptimize(presenter.Present());
        const auto t1 = Clock::now();
        presenter.Invalidate(screen);
        benchmark::DoNotOptimize(presenter.Present());
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(platform::display::ComposeScreen());
        const auto t3 = Clock::now();
        rect += t1 - t0;
        whole += t2 - t1;
        fresh += t3 - t2;
    }
    // Turns a summed duration into the mean microseconds per iteration, so it is used only after
    // the loop, when the count is final.
    const auto us = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(state.iterations());
    };
    state.counters["rect_us"] = us(rect);
    state.counters["whole_us"] = us(whole);
    state.counters["compose_screen_us"] = us(fresh);
    // A field of 50 us against a whole screen of 400 us gives 0.125; lower means the partial
    // update saves more.
    state.counters["rect_to_whole"] = us(rect) / us(whole);
    state.counters["rect_to_compose_screen"] = us(rect) / us(fresh);
    DestroyWindow(hwnd);
}
BENCHMARK(BM_ComposeFieldAgainstWhole)->Unit(benchmark::kMicrosecond);

void BM_SnapshotPng(benchmark::State& state)
{
    HWND hwnd = Overlay();
    Pump();
    // Each iteration writes to this same path, so a single file is left to remove after the loop.
    auto path = (std::filesystem::temp_directory_path() / "bench-window-snapshot.png").string();
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::display::Snapshot(path, &error));
    std::filesystem::remove(path);
    DestroyWindow(hwnd);
}
BENCHMARK(BM_SnapshotPng)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
