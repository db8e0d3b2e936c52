// k5_rx: port bytes through KAZNOK5's codec, unframing, decoder and main
// object to the host's entries; compare with k5_rx_memcpy of the same bytes
// (goal: a ratio of 0.02 or more).
// k5_screen: four 0x6000 segments to the screen record, plain and run-heavy;
// compare with k5_screen_memcpy of D bytes (goal: 0.05 or more). The line
// brings about 3 screens a second. Both report allocs_per_frame (goal 0).
// k5_link_latency: a 0x2003 written at the module's end of a pseudo-terminal
// to the host's OnModuleKey, through KAZNOK7L's serial thread, shared
// decoder and delivery lock (goal: p99 under 2 ms).
#include "KAZNOK5/Main/LCTMain.h"
#include "bench/support/AllocationCount.h"
#include "platform/serial/Pty.h"
#include "tests/support/WireFrame.h"
#include "tools/velka-sim/ModuleTexts.h"
#include "tools/velka-sim/ProfileK5.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
using Main = CLCTMain<KAZNOK5Profile>;
// One decoded screen in bytes. It comes from the profile, so the pattern, the encoder input and
// the bytes reported by both screen benchmarks stay the same size.
constexpr int kDecoded = KAZNOK5Profile::Limits::kDecodedMax;

// With runs set, 64 equal bytes follow each other: pixels 0 to 63 are 0, 64 to 127 are 1, and the
// values wrap to 0 at pixel 4096. Otherwise neighbours differ: pixel 1 is 0x25 and pixel 2 is
// 0x48. The mask 0x7D clears bit 1, so the plain pattern never contains the flag byte 0x7E.
Bytes Pixels(bool runs)
{
    Bytes pixels(kDecoded);
    for (int i = 0; i < kDecoded; ++i)
        pixels[static_cast<std::size_t>(i)] = static_cast<BYTE>(runs ? (i / 64) & 0x3F : (i * 37 + i / 7) & 0x7D);
    return pixels;
}

// The same switch picks the pixel pattern and is passed to the segment builder, so a run-heavy
// screen is never paired with the plain setting or the reverse.
std::vector<Bytes> Segments(bool runs)
{
    std::vector<Bytes> out;
    std::string error;
    velka::sim::ScreenSegments(Pixels(runs), KAZNOK5Profile::Limits::kSegmentMax, runs, "", out, error);
    return out;
}

// The 0x2003 payload holds 0x7E on purpose: it takes the receive path through a flag value inside
// a message. The screen segments come from the run-heavy pattern.
Bytes Traffic()
{
    std::vector<Bytes> messages {
        velka::test::FrameMessage(0x2000, { 25, 4, 'K', '5', ' ', 'M', 0 }),
        velka::test::FrameMessage(0x2001, { 124, 7, 3, 0, 1, 1, 0xF4, 0x01 }),
        velka::test::FrameMessage(0x2003, { 2, 0x7E, 1, 0x7D, 9 }),
        velka::test::FrameMessage(0x2009, { 4, 1, 17, 0, 'A', 5, 0, 25, 3 }),
    };
    for (const Bytes& segment : Segments(true))
        messages.push_back(velka::test::FrameMessage(0x6000, segment));
    Bytes all;
    // The size is tested only between rounds, so the stream ends on a whole message, less than one
    // round past 256 KiB. Replaying it back to back therefore never joins a cut frame to a new
    // one.
    while (all.size() < 256 * 1024)
        for (const auto& m : messages)
            all.insert(all.end(), m.begin(), m.end());
    return all;
}

// Every callback casts the context to a plain int, so the pointer registered with this table must
// be an int and the calls must come from one thread. The entries not set here stay null.
k5::K5CallbackTable CountingTable()
{
    k5::K5CallbackTable table {};
    table.OnModuleVersion = [](void* c, const k5::ModuleVersionInfo*) { return ++*static_cast<int*>(c); };
    table.OnModuleKey = [](void* c, const k5::KeyRecordK2*) { return ++*static_cast<int*>(c); };
    table.OnScreenData = [](void* c, const void*) { return ++*static_cast<int*>(c); };
    return table;
}

// The link, the database and the listener are joined by hand and Init is not called, so the bytes
// are fed from this thread and no port takes part.
void BM_K5Rx(benchmark::State& state)
{
    const Bytes traffic = Traffic();
    auto main = std::make_unique<Main>();
    int calls = 0;
    const k5::K5CallbackTable table = CountingTable();
    main->RegisterCallbacks(&table, &calls);
    main->DisplayDB().SetListener(main.get());
    main->SerialLink.SetReceiver(&main->DisplayDB());
    constexpr int kReadChunk = 1024;
    velka::test::FeedInChunks(main->SerialLink, traffic, kReadChunk); // every path once
    // Created after the warm-up pass, so that storage taken on first use is not charged to the
    // measured frames.
    const velka::bench::AllocationsPerFrame allocations;
    for (auto _ : state) {
        velka::test::FeedInChunks(main->SerialLink, traffic, kReadChunk);
    }
    // A frame ends with its one flag.
    const auto frames = std::count(traffic.begin(), traffic.end(), BYTE { 0x7E });
    // The flags counted in one pass times the iterations give the number of frames to divide by.
    allocations.Report(state, static_cast<double>(state.iterations()) * static_cast<double>(frames));
    benchmark::DoNotOptimize(calls);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * traffic.size()));
    // The link lets go of the database before main, which owns both, is destroyed.
    main->SerialLink.SetReceiver(nullptr);
}
BENCHMARK(BM_K5Rx)->Name("k5_rx")->Unit(benchmark::kMillisecond);

void BM_K5RxMemcpy(benchmark::State& state)
{
    const Bytes traffic = Traffic();
    Bytes copy(traffic.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), traffic.data(), traffic.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * traffic.size()));
}
BENCHMARK(BM_K5RxMemcpy)->Name("k5_rx_memcpy")->Unit(benchmark::kMillisecond);

void BM_K5Screen(benchmark::State& state)
{
    const auto segments = Segments(state.range(0) != 0);
    CK5ScreenAssembly<KAZNOK5Profile::Limits> assembly;
    // The database is built on assembly, which is declared first and so is destroyed last.
    CLCTDisplayDB<KAZNOK5Profile> db(assembly);
    // One complete screen goes through before allocations are counted.
    for (const Bytes& segment : segments)
        db.OnMessage(0x6000, segment.data(), static_cast<int>(segment.size()));
    const velka::bench::AllocationsPerFrame allocations;
    for (auto _ : state) {
        for (const Bytes& segment : segments)
            db.OnMessage(0x6000, segment.data(), static_cast<int>(segment.size()));
        benchmark::DoNotOptimize(db.GetScreen().Screen[0]);
    }
    // The divisor is segments, not screens: with four segments, one allocation per screen would
    // show as 0.25.
    allocations.Report(state, static_cast<double>(state.iterations() * segments.size()));
    // Counts decoded pixels instead of segment bytes, so both patterns can be held against the
    // same memcpy figure.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDecoded));
}
BENCHMARK(BM_K5Screen)->Name("k5_screen")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_K5ScreenMemcpy(benchmark::State& state)
{
    const Bytes pixels = Pixels(false);
    Bytes copy(pixels.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), pixels.data(), pixels.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDecoded));
}
BENCHMARK(BM_K5ScreenMemcpy)->Name("k5_screen_memcpy")->Unit(benchmark::kMicrosecond);

void BM_K5LinkLatency(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr int kPort = 60;
    constexpr DeviceConfig kConfig { 0, 4, 0, 20, 4, 150 };
    platform::PtyPair pty;
    // Port 60 is found through this variable, so it must name the pseudo-terminal before Init
    // opens the port.
    setenv("VELKA_COM60", pty.SlavePath().c_str(), 1);
    const Bytes key = velka::test::FrameMessage(0x2003, { 0x15, 1, 0, 0, 0 });
    auto main = std::make_unique<CLCTMain<KAZNOK7LProfile>>();
    // Raised on the serial thread and polled here, hence atomic; CountingTable's plain int would
    // be a data race.
    std::atomic<int> keys { 0 };
    k5::K5CallbackTable table {};
    table.OnModuleKey = [](void* c, const k5::KeyRecordK2*) { return ++*static_cast<std::atomic<int>*>(c); };
    main->RegisterCallbacks(&table, &keys);
    if (!main->Init(kPort, 115200, &kConfig)) {
        state.SkipWithError("no port");
        return;
    }
    Sleep(600); // past the start-up bursts: the steady state
    std::vector<double> micros;
    for (auto _ : state) {
        // Read before the write: a key delivered at once would otherwise already be in the count,
        // and the loop would wait for a second one.
        const int before = keys.load();
        const auto sent = Clock::now();
        pty.Write(key);
        // Bounded: a key that never comes ends the run with an error.
        while (keys.load() == before && Clock::now() - sent < std::chrono::seconds(1))
            std::this_thread::yield();
        if (keys.load() == before) {
            state.SkipWithError("no OnModuleKey within 1 s");
            break;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    }
    // keys and table are declared after main and so are destroyed before it. The link has to be
    // stopped here, while the callback's counter still exists.
    main->Deinit();
    unsetenv("VELKA_COM60");
    // Empty when the first key already failed; the indexing below needs at least one sample.
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    // With 2000 samples this is index 1980, which leaves 19 larger ones above it. A single sample
    // gives index 0.
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}
BENCHMARK(BM_K5LinkLatency)->Name("k5_link_latency")->Iterations(2000)->Unit(benchmark::kMicrosecond);

}

// K5CrcBench.cpp and K5RecogniseBench.cpp only register benchmarks and define no main, so they can
// be linked with this one.
BENCHMARK_MAIN();
