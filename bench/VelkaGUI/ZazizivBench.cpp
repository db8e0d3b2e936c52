// The Zaziziv receive side: framed bytes through the link's codec and
// delivery, the display database and a listener that copies the records (as
// the dialog's does). The link carries at most 886 frames a second.
//
//   BM_FrameToPresent  a 0x3182 frequency frame's last byte on the pty master
//                      to the end of the headless back-end's present after
//                      the dialog's paint that covers the frequency (full
//                      screen, radio): p50, p99, p99.9 and the maximum. Goal:
//                      p99 < 5 ms. Frames: VELKA_BENCH_FRAMES (2000).
//   BM_IdleCpu         CPU of this process (the dialog with its link and
//                      transmit threads) beside velka-sim as an idle Zaziziv
//                      in another process, in % of one core. Goal: < 0.5 %.
//                      Measured over VELKA_BENCH_IDLE_SECONDS (default 2; the
//                      goal is stated for 10).
#include "CECommonFiles/Ipc/RegisteredMessages.h"
#include "VelkaGUI/Comm/Zaziziv/DezuzuzOdedoduVA.h"
#include "VelkaGUI/Comm/Zaziziv/VuruzerEdodiv.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/Layout.h"
#include "VelkaGUI/VelkaGUIDlg.h"
#include "bench/support/AllocationCount.h"
#include "bench/support/IdleModule.h"
#include "bench/support/PresentHook.h"
#include "platform/Text.h"
#include "platform/graphics/Resource.h"
#include "platform/process_info/ProcessInfo.h"
#include "platform/window/Window.h"
#include "platform/window/WindowHooks.h"
#include "tests/support/CopyingVuvazidListener.h"
#include "tests/support/ReadyDialog.h"
#include "tests/support/WireFrame.h"

#include "platform/serial/Pty.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

using velka::test::Bytes;
using velka::test::FrameMessage;

void BM_ZazizivDecode(benchmark::State& state)
{
    auto listener = std::make_unique<velka::test::CopyingVuvazidListener>();
    auto db = std::make_unique<CDezuzuzOdedoduVA>();
    auto link = std::make_unique<CVuruzerEdodiv>();
    db->SetListener(listener.get());
    link->SetReceiver(db.get());
    // The gate, then one climate, radio, mode and text frame a round.
    Bytes stream = FrameMessage(0x2000, { 15, 'M', 'G', 'S', '1', '2', '3', 0 });
    link->PutReceived(stream.data(), static_cast<int>(stream.size()));
    stream.clear();
    int frames = 0;
    for (const auto& [id, data] : std::initializer_list<std::pair<WORD, Bytes>> {
             { 0x3183, { 0x13, 0x41, 5, 0, 0, 0, 0, 0 } },
             { 0x3182, { 0x41, 0, 0x12, 0x34, 24, 100, 0, 0 } },
             { 0x3180, { 4, 0x30, 0x25, 0, 0, 1, 16, 0 } },
             { 0x3187, { 0x50, 0, 1, 0, 29, 0, 0, 0 } },
         }) {
        const Bytes frame = FrameMessage(id, data);
        stream.insert(stream.end(), frame.begin(), frame.end());
        ++frames;
    }
    for (auto _ : state) {
        link->PutReceived(stream.data(), static_cast<int>(stream.size()));
        benchmark::DoNotOptimize(listener->slots.data());
        listener->slots.clear();
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_ZazizivDecode);

// Every message the database decodes, each in two forms that alternate so
// each frame is a change: long disc messages (0x3180), the phone status
// (0x318E, a Korean text in the call mode 100), a text record in four frames
// (0x3480). With `buttons` also the head unit's buttons (0x3188).
std::vector<std::pair<WORD, Bytes>> ZazizivTrace(BYTE mode, bool buttons)
{
    const auto text = [](char last) {
        const Bytes record { 0xF1, 0x14, 0, 10, 0, 3, 0, 0, 1, 0, 2, 0, 8, 'T', 'R', 'A', 'C', 'K', ' ', '0',
            static_cast<BYTE>(last) };
        return std::vector<std::pair<WORD, Bytes>> {
            { 0x3480, { 0x10, 21, record[0], record[1], record[2], record[3], record[4], record[5] } },
            { 0x3480, { 0x21, record[6], record[7], record[8], record[9], record[10], record[11], record[12] } },
            { 0x3480, { 0x22, record[13], record[14], record[15], record[16], record[17], record[18], record[19] } },
            { 0x3480, { 0x23, record[20], 0, 0, 0, 0, 0, 0 } },
        };
    };
    std::vector<std::pair<WORD, Bytes>> trace;
    for (int form = 0; form < 2; ++form) {
        const BYTE f = static_cast<BYTE>(form);
        const std::vector<std::pair<WORD, Bytes>> round {
            { 0x2001, { static_cast<BYTE>(124 + f), 0, 3, 0, 0, 1, 0x10, 0 } },
            { 0x308B, { f, 0, 0, 0, 16, 0, 0, 0 } },
            { 0x3180, { mode, static_cast<BYTE>(0x10 + 0x10 * f), 5, 0, 0, static_cast<BYTE>(1 + 4 * f), 16, 0 } },
            { 0x3181, { 0, 10, 10, static_cast<BYTE>(10 + f), 10, 10, 10, 0 } },
            { 0x3182, { 0x41, 0, 0x12, static_cast<BYTE>(0x34 + f), 24, static_cast<BYTE>(100 + f), 0, 0 } },
            { 0x3183, { 0x13, static_cast<BYTE>(0x41 + f), 5, 0, 0, 0, 0, 0 } },
            { 0x3184, { 0, 0, 0, 0, 0, 0, f, 0 } },
            { 0x3186, { static_cast<BYTE>(0x08 + 8 * f), 0, 0, 0, 0, 0, 0, 0 } },
            { 0x3187, { static_cast<BYTE>(0x50 + f), 0, 1, 0, 29, 0, 0, 0 } },
            { 0x3188, { static_cast<BYTE>(1 + f), 0, 0, 0, 0, 0, 0, 0 } },
            { 0x318C, { 0, 0, 0, 0, 0x01, static_cast<BYTE>(0x20 + f), 0, 0 } },
            { 0x318D, { 0xD1, 0, 0, 0, 0x02, static_cast<BYTE>(0x30 + f), 0, 0 } },
            { 0x318E, { 0xE0, static_cast<BYTE>(0x20 + 0x20 * f), 0, 0, 0, 0, 0, 0 } },
            { 0x3581, { 0, 0, f, 0, 0, 0, 0, 0 } },
        };
        for (const auto& m : round)
            if (buttons || m.first != 0x3188)
                trace.push_back(m);
        const auto record = text(static_cast<char>('1' + form));
        trace.insert(trace.end(), record.begin(), record.end());
    }
    return trace;
}

// The decoder and the dialog's listener methods (its window never made, so
// nothing is painted or shown) on every message: allocations per frame once
// each text had its longest form. Goal: 0. The buttons are left out: each
// shows the overlay, and a dialog without a window makes a new timer each
// time instead of setting its one again.
void BM_ZazizivFrames(benchmark::State& state)
{
    auto dialog = std::make_unique<CVelkaGUIDlg>();
    CDezuzuzOdedoduVA& db = dialog->Database();
    db.SetListener(dialog.get());
    const BYTE gate[] = { 15, 'M', 'G', 'S', '1', '2', '3', 0 };
    db.OnMessage(0x2000, gate, sizeof gate);
    const std::vector<std::pair<WORD, Bytes>> trace = ZazizivTrace(16, false);
    const auto deliver = [&](const std::pair<WORD, Bytes>& m) {
        db.OnMessage(m.first, m.second.data(), static_cast<int>(m.second.size()));
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& m : trace)
            deliver(m);
    const velka::bench::AllocationsPerFrame allocations;
    std::size_t at = 0;
    for (auto _ : state) {
        deliver(trace[at]);
        at = at + 1 == trace.size() ? 0 : at + 1;
    }
    allocations.Report(state, static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
    db.SetListener(nullptr);
}
BENCHMARK(BM_ZazizivFrames);

// Framed bytes of every message through the link's codec, the database and
// a listener that copies the records, in the call mode: allocations per
// frame. Goal: 0.
void BM_ZazizivLinkFrames(benchmark::State& state)
{
    auto listener = std::make_unique<velka::test::CopyingVuvazidListener>();
    auto db = std::make_unique<CDezuzuzOdedoduVA>();
    auto link = std::make_unique<CVuruzerEdodiv>();
    db->SetListener(listener.get());
    link->SetReceiver(db.get());
    const Bytes gate = FrameMessage(0x2000, { 15, 'M', 'G', 'S', '1', '2', '3', 0 });
    link->PutReceived(gate.data(), static_cast<int>(gate.size()));
    std::vector<Bytes> frames;
    for (const auto& [id, data] : ZazizivTrace(100, true))
        frames.push_back(FrameMessage(id, data));
    const auto deliver = [&](const Bytes& frame) {
        link->PutReceived(frame.data(), static_cast<int>(frame.size()));
        listener->slots.clear();
    };
    for (int round = 0; round < 2; ++round)
        for (const Bytes& frame : frames)
            deliver(frame);
    const velka::bench::AllocationsPerFrame allocations;
    std::size_t at = 0;
    for (auto _ : state) {
        deliver(frames[at]);
        at = at + 1 == frames.size() ? 0 : at + 1;
    }
    allocations.Report(state, static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZazizivLinkFrames);

// Counts the climate reports after copying them, as the dialog would.
class SignallingListener : public velka::test::CopyingVuvazidListener {
public:
    std::atomic<int> reports { 0 };
    int OnAHUStatus(const VuvazidAHUInfo* info) override
    {
        CopyingVuvazidListener::OnAHUStatus(info);
        slots.clear();
        reports.fetch_add(1, std::memory_order_release);
        return 1;
    }
};

// A 0x3183's last byte written on the port to the listener's return, through
// the running link thread (which waits on the port and the stop event).
void BM_FrameToListener(benchmark::State& state)
{
    constexpr int kPort = 88;
    platform::PtyPair pty;
    if (!pty.IsOpen()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    setenv("VELKA_COM88", pty.SlavePath().c_str(), 1);
    auto listener = std::make_unique<SignallingListener>();
    auto db = std::make_unique<CDezuzuzOdedoduVA>();
    auto link = std::make_unique<CVuruzerEdodiv>();
    db->SetListener(listener.get());
    link->SetPort(kPort, 115200);
    link->SetReceiver(db.get());
    link->Start();
    // The database reports changes only: the frames alternate between two values.
    const Bytes frames[2] = { FrameMessage(0x3183, { 0x13, 0x41, 5, 0, 0, 0, 0, 0 }),
        FrameMessage(0x3183, { 0x13, 0x42, 6, 0, 0, 0, 0, 0 }) };
    // Past the start-up pauses, with the gate open. The link purges the port
    // once it opens it, so the gate recurs until a report shows it held.
    const Bytes gate = FrameMessage(0x2000, { 15, 'M', 'G', 'S', '1', '2', '3', 0 });
    std::size_t next = 0;
    for (int waited = 0; waited < 100 && listener->reports.load() == 0; ++waited) {
        pty.Write(gate);
        pty.Write(frames[next++ % 2]);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The frames written during the start-up pauses wait in the port: let
    // their reports pass, or they would answer the timed frames at once.
    for (int seen = -1; seen != listener->reports.load();) {
        seen = listener->reports.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        const int before = listener->reports.load(std::memory_order_acquire);
        pty.Write(frames[next++ % 2]);
        const auto written = std::chrono::steady_clock::now();
        // Bounded: a lost frame ends the run instead of spinning for ever.
        bool reported = true;
        while (listener->reports.load(std::memory_order_acquire) == before) {
            if (std::chrono::steady_clock::now() - written > std::chrono::seconds(2)) {
                reported = false;
                break;
            }
            std::this_thread::yield();
        }
        if (!reported) {
            state.SkipWithError("no listener report within 2 s");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - written;
        state.SetIterationTime(took.count());
        latencies.push_back(took.count() * 1000.0);
    }
    link->Stop();
    unsetenv("VELKA_COM88");
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        state.counters["p50_ms"] = latencies[latencies.size() / 2];
        state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
    }
}
BENCHMARK(BM_FrameToListener)->UseManualTime()->Iterations(2000);

using IdleDialog = velka::test::CReadyDialog<CVelkaGUIDlg>;

// The registry, the root and the trace in a folder of their own while the
// object lives; the dialog's bitmaps from the build.
class DialogScratch {
public:
    DialogScratch()
        : m_path(std::filesystem::temp_directory_path() / ("velkagui-bench-" + std::to_string(std::random_device {}())))
    {
        std::filesystem::create_directories(m_path / "ResidentFlash" / "Ex" / "Velka");
        setenv("VELKA_REGISTRY", (m_path / "registry").c_str(), 1);
        setenv("VELKA_ROOT", m_path.c_str(), 1);
        setenv("VELKA_TRACE", "off", 1);
        platform::gfx::SetResourceDirectory(VELKA_BIN_DIR "/res/VelkaGUI-signature");
    }
    ~DialogScratch()
    {
        platform::gfx::SetResourceDirectory("");
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    DialogScratch(const DialogScratch&) = delete;
    DialogScratch& operator=(const DialogScratch&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The area of `rect` the region's bands hold (they never overlap).
bool Covers(const std::vector<RECT>& region, const RECT& rect)
{
    long area = 0;
    for (const RECT& band : region) {
        const long width = std::min(band.right, rect.right) - std::max(band.left, rect.left);
        const long height = std::min(band.bottom, rect.bottom) - std::max(band.top, rect.top);
        if (width > 0 && height > 0)
            area += width * height;
    }
    return area == static_cast<long>(rect.right - rect.left) * (rect.bottom - rect.top);
}

void BM_FrameToPresent(benchmark::State& state)
{
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    DialogScratch scratch;
    platform::PtyPair pty;
    if (!pty.IsOpen()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    setenv("VELKA_COM4", pty.SlavePath().c_str(), 1);
    // The host's hellos, refreshes and keep-alives are read and dropped.
    std::atomic<bool> stop { false };
    std::thread drain([&] {
        BYTE buffer[256];
        while (!stop && pty.Read(buffer, sizeof buffer, 50) >= 0) { }
    });
    IdleDialog dialog;
    std::thread ui([&] { dialog.DoModal(); });
    const auto finish = [&] {
        platform::window::SetObservers({});
        if (dialog.ready)
            PostMessageW(dialog.m_hWnd, WM_CLOSE, 0, 0);
        ui.join();
        dialog.Drawing().FreeResources();
        stop = true;
        drain.join();
        unsetenv("VELKA_COM4");
    };
    // The link purges the port when it opens it and reads only after its
    // start-up pauses: the gate recurs until the version shows.
    const Bytes gate = FrameMessage(0x2000, { 15, 'M', 'G', 'S', '1', '2', '3', 0 });
    const bool opened = velka::bench::WaitFor(
        [&] {
            pty.Write(gate);
            std::this_thread::sleep_for(50ms);
            return dialog.ready && dialog.GetModuleVersionText() == u"1.5";
        },
        10s);
    if (!opened) {
        state.SkipWithError("the gate never opened");
        finish();
        return;
    }
    // The radio, held up on the full screen by the shell.
    pty.Write(FrameMessage(0x3180, { 0x04, 0, 0x05, 0, 0, 0, 0x10, 0 }));
    PostMessageW(dialog.m_hWnd, WM_SH_VELKASHOW, 1, 0);

    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Clock::time_point> covered;
    bool waiting = false;
    bool painted = false; // the covering paint ended; its present follows
    const HWND hwnd = dialog.m_hWnd;
    platform::window::Observers observers;
    observers.on_end_paint = [&](const platform::window::PaintRecord& record) {
        std::lock_guard lock(mutex);
        if (record.hwnd == hwnd && waiting && !covered && Covers(record.region, g_rcRadioFrequency))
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
    platform::window::SetObservers(observers);

    int frame = 0;
    // Microseconds from the frame's write to the end of the present that
    // shows it; none when it did not show within 200 ms.
    const auto present = [&]() -> std::optional<double> {
        // 107.5 and 107.6 MHz in turn: each frame is a change.
        const Bytes bytes = FrameMessage(0x3182, { 0x43, 0, 0, 0, 0x18, static_cast<BYTE>(0xC8 + frame++ % 2), 0, 0 });
        {
            std::lock_guard lock(mutex);
            covered.reset();
            painted = false;
            waiting = true;
        }
        pty.Write(bytes);
        const Clock::time_point sent = Clock::now();
        std::unique_lock lock(mutex);
        const bool shown = changed.wait_for(lock, 200ms, [&] { return covered.has_value(); });
        waiting = false;
        if (!shown)
            return std::nullopt;
        return std::chrono::duration<double, std::micro>(*covered - sent).count();
    };
    // The full screen's first paint, the digits' glyphs in their cache.
    std::this_thread::sleep_for(200ms);
    for (int i = 0; i < 10; ++i)
        present();

    velka::bench::MeasurePresents(state, present);
    finish();
}
BENCHMARK(BM_FrameToPresent)
    ->Iterations(velka::bench::EnvInt("VELKA_BENCH_FRAMES", 2000))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_IdleCpu(benchmark::State& state)
{
    using namespace std::chrono_literals;
    DialogScratch scratch;
    const std::string port = (scratch.path() / "com4").string();
    setenv("VELKA_COM4", port.c_str(), 1);
    velka::bench::IdleModule module(
        VELKA_BIN_DIR "/velka-sim", port, { "--profile", "VelkaGUI", "--set", "version=15" });
    if (!module.Ready()) {
        state.SkipWithError("velka-sim did not start");
        return;
    }
    IdleDialog dialog;
    std::thread ui([&] { dialog.DoModal(); });
    const bool gate
        = velka::bench::WaitFor([&] { return dialog.ready && dialog.GetModuleVersionText() == u"1.5"; }, 10s);
    // The link's start-up sequence (2.4 s from the opening) is over.
    std::this_thread::sleep_for(3s);
    if (gate)
        velka::bench::MeasureIdleCpu(state, velka::bench::EnvInt("VELKA_BENCH_IDLE_SECONDS", 2));
    else
        state.SkipWithError("the module's version never came");
    PostMessageW(dialog.m_hWnd, WM_CLOSE, 0, 0);
    ui.join();
    dialog.Drawing().FreeResources();
}
BENCHMARK(BM_IdleCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}

BENCHMARK_MAIN();
