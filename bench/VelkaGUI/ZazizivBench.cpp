// The Zaziziv receive side: framed bytes through the link's codec and
// delivery, the display database and a listener that copies the records (as
// the dialog's does). The link carries at most 886 frames a second.
//
//   BM_IdleCpu   CPU of this process (the dialog with its link and transmit
//                threads) beside velka-sim as an idle Zaziziv in another
//                process, in % of one core. Goal: < 0.5 %. Measured over
//                VELKA_BENCH_IDLE_SECONDS (default 2; the goal is stated for 10).
#include "VelkaGUI/Comm/Zaziziv/DezuzuzOdedoduVA.h"
#include "VelkaGUI/Comm/Zaziziv/VuruzerEdodiv.h"
#include "VelkaGUI/VelkaGUIDlg.h"
#include "bench/support/IdleModule.h"
#include "platform/Text.h"
#include "platform/graphics/Resource.h"
#include "platform/process_info/ProcessInfo.h"
#include "platform/window/Window.h"
#include "tests/support/CopyingVuvazidListener.h"
#include "tests/support/WireFrame.h"

#include "platform/serial/Pty.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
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

class IdleDialog : public CVelkaGUIDlg {
public:
    std::atomic<bool> ready { false };
    BOOL OnInitDialog() override
    {
        const BOOL result = CVelkaGUIDlg::OnInitDialog();
        ready = true;
        return result;
    }
};

void BM_IdleCpu(benchmark::State& state)
{
    using namespace std::chrono_literals;
    const std::filesystem::path scratch
        = std::filesystem::temp_directory_path() / ("velkagui-bench-" + std::to_string(std::random_device {}()));
    std::filesystem::create_directories(scratch / "ResidentFlash" / "Ex" / "Velka");
    const std::string port = (scratch / "com4").string();
    setenv("VELKA_REGISTRY", (scratch / "registry").c_str(), 1);
    setenv("VELKA_ROOT", scratch.c_str(), 1);
    setenv("VELKA_TRACE", "off", 1);
    setenv("VELKA_COM4", port.c_str(), 1);
    platform::gfx::SetResourceDirectory(VELKA_BIN_DIR "/res/VelkaGUI-signature");
    {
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
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}
BENCHMARK(BM_IdleCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}

BENCHMARK_MAIN();
