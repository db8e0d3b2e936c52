// k7_rx: unframing, dispatch and the module decoders with their records,
// against the line's ~11 KB/s; at least 20 MB/s is required, and no
// allocation per frame (allocs_per_frame).
// k7_link_latency: the module writes a 0x2003 over a pseudo-terminal until
// OnKeyRecord runs on the host; p99 under 2 ms (its 10 bytes alone take
// ~0.9 ms on a real line).
#include "KAZNOK7/Main/K7Main.h"
#include "KAZNOK7/Main/K7Profile.h"
#include "bench/KAZNOK7/Bridge/ModuleTraffic.h"
#include "bench/support/AllocationCount.h"
#include "platform/serial/Pty.h"
#include "tests/support/WireFrame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
using Clock = std::chrono::steady_clock;

// All four callbacks count into one plain int, so this table suits only a benchmark that feeds the
// link from its own thread. The latency benchmark needs an atomic and fills its own.
K7CallbackTable CountingTable()
{
    K7CallbackTable table {};
    table.OnModuleVersion = [](void* c, const ModuleVersionInfo*) { return ++*static_cast<int*>(c); };
    table.OnModuleIdInfo = [](void* c, const ModuleIdInfo*) { return ++*static_cast<int*>(c); };
    table.OnModuleStatusInfo = [](void* c, const ModuleStatusInfo*) { return ++*static_cast<int*>(c); };
    table.OnKeyRecord = [](void* c, const KeyRecordInfo*) { return ++*static_cast<int*>(c); };
    return table;
}

// The parts are connected by hand and Init is never called, which keeps the port and the start-up
// sequence out of the figure.
void BM_K7Rx(benchmark::State& state)
{
    const Bytes traffic = velka::bench::ModuleTraffic();
    auto main = std::make_unique<CK7Main<K7Profile2013>>();
    int calls = 0;
    const K7CallbackTable table = CountingTable();
    main->RegisterCallbacks(&table, &calls);
    main->DisplayDB.SetListener(main.get());
    main->SerialLink.SetReceiver(&main->DisplayDB);
    constexpr int kReadChunk = 2048; // what one read of the loop takes
    velka::test::FeedInChunks(main->SerialLink, traffic, kReadChunk); // every path once
    // The counter starts only after a full pass, so first-use allocations fall outside it.
    const velka::bench::AllocationsPerFrame allocations;
    for (auto _ : state) {
        velka::test::FeedInChunks(main->SerialLink, traffic, kReadChunk);
    }
    // A frame ends with its one flag.
    const auto frames = std::count(traffic.begin(), traffic.end(), BYTE { 0x7E });
    allocations.Report(state, static_cast<double>(state.iterations()) * static_cast<double>(frames));
    benchmark::DoNotOptimize(calls);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * traffic.size()));
    // Detaches the database before the object that owns both it and the link goes away.
    main->SerialLink.SetReceiver(nullptr);
}
BENCHMARK(BM_K7Rx)->Name("k7_rx")->Unit(benchmark::kMillisecond);

// The callback is registered with a null context and therefore counts here. The value is never
// reset, so a new key shows as a change from the count read before sending.
std::atomic<int> g_keyRecords { 0 };

void BM_K7LinkLatency(benchmark::State& state)
{
    constexpr int kPort = 93;
    platform::PtyPair pty;
    if (!pty.IsOpen()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const std::string variable = "VELKA_COM" + std::to_string(kPort);
    // Init looks the port up through this variable, so it must be set first.
    setenv(variable.c_str(), pty.SlavePath().c_str(), 1);
    auto main = std::make_unique<CK7Main<K7Profile2013>>();
    K7CallbackTable table {};
    table.OnKeyRecord = [](void*, const KeyRecordInfo*) { return ++g_keyRecords; };
    main->RegisterCallbacks(&table, nullptr);
    DeviceConfig config;
    config.MakerIndex = 4;
    config.ProductNumber = 1;
    config.VehicleIndex = 61;
    config.ParamA = 4;
    config.ParamB = 150;
    // An opened port is not enough: the host must also send something within 3 seconds. The wait
    // is skipped when Init fails.
    if (!main->Init(kPort, 115200, &config) || !pty.WaitReadable(3000)) {
        state.SkipWithError("the link did not start");
        return;
    }
    // Measure the steady state, after the start-up sequence.
    std::this_thread::sleep_for(std::chrono::milliseconds(1700));
    const Bytes key = velka::test::FrameMessage(0x2003, { 1, 0x21, 3, 4, 5 });
    std::vector<double> samples;
    for (auto _ : state) {
        // Takes away what the host has sent, before the clock starts. Left unread, it could fill
        // the terminal's buffer and hold up the host's writes.
        pty.Drain();
        // Must come before the write, or a fast callback would be counted as already seen.
        const int before = g_keyRecords.load();
        const auto start = Clock::now();
        // A pseudo-terminal does not pace bytes by baud rate. Ten bytes of ten bits at 115200 baud
        // would add about 0.87 ms.
        pty.Write(key);
        while (g_keyRecords.load() == before) {
            if (Clock::now() - start > std::chrono::seconds(2)) {
                state.SkipWithError("no key record");
                break;
            }
            // Gives up the processor so that the serial thread can run even on a single core.
            std::this_thread::yield();
        }
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    main->Deinit();
    unsetenv(variable.c_str());
    // Without a sample the indexing below would read past the end.
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters["p50_ms"] = samples[samples.size() / 2];
    // With 500 samples this is index 495, leaving four larger ones above it.
    state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}
// The awaited work happens on another thread, so wall time is reported, not this thread's
// processor time.
BENCHMARK(BM_K7LinkLatency)->Name("k7_link_latency")->Iterations(500)->Unit(benchmark::kMicrosecond)->UseRealTime();

}

BENCHMARK_MAIN();
