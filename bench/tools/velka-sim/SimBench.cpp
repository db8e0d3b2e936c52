// A 115200-baud link carries about 886 frames a second (13-byte frames,
// 10 bits a byte). The replay path (candump parsing, message, framing) must
// keep at least 100 times ahead of that so the simulator is never the
// bottleneck; "link_multiple" reports how far ahead it is.
#include "tools/velka-sim/Candump.h"
#include "tools/velka-sim/ModuleIdentity.h"
#include "tools/velka-sim/Wire.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using namespace velka::sim;

constexpr double kLinkFramesPerSecond = 886.0;
constexpr int kLogLines = 886; // one second of a busy bus

std::string MakeLog()
{
    std::string text = "# one second of head-unit traffic\n";
    static constexpr const char* kFrames[]
        = { "006#0102030405060708", "531#7F", "107#0201", "111#7E7D7E7D00000000", "12345678#00" };
    char line[96];
    for (int i = 0; i < kLogLines; ++i) {
        std::snprintf(line, sizeof line, "(1436509052.%06d) can0 %s\n", i * 1000, kFrames[i % 5]);
        text += line;
    }
    return text;
}

void BM_CandumpParse(benchmark::State& state)
{
    const std::string log = MakeLog();
    for (auto _ : state) {
        CandumpLog parsed = ParseCandump(log, "bench.log");
        benchmark::DoNotOptimize(parsed.frames.data());
    }
    state.SetItemsProcessed(state.iterations() * kLogLines);
}
BENCHMARK(BM_CandumpParse);

void BM_FrameEncode(benchmark::State& state)
{
    const BYTE data[8] = { 0x7E, 0x7D, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06 };
    for (auto _ : state) {
        Bytes frame = BuildFrame(MakeMessage(0x3006, data, sizeof data));
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameEncode);

// Parse a line, map it to message 0x3000 + id and frame it: the replay path.
void BM_ReplayPath(benchmark::State& state)
{
    const std::string log = MakeLog();
    std::int64_t frames = 0;
    for (auto _ : state) {
        const CandumpLog parsed = ParseCandump(log, "bench.log");
        for (const CandumpFrame& frame : parsed.frames) {
            Bytes wire = BuildFrame(MakeMessage(static_cast<WORD>(kMsgCanBase + frame.id), frame.data.data(), 8));
            benchmark::DoNotOptimize(wire.data());
        }
        frames += static_cast<std::int64_t>(parsed.frames.size());
    }
    state.SetItemsProcessed(frames);
    state.counters["link_multiple"]
        = benchmark::Counter(static_cast<double>(frames) / kLinkFramesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayPath);

}

BENCHMARK_MAIN();
