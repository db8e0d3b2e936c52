// The CAN traffic the display-database benchmarks of both K7 generations
// decode, so their figures compare.
#pragma once

#include "bench/support/AllocationCount.h"
#include "platform/Types.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace velka::bench {

struct Message {
    WORD id;
    std::vector<BYTE> data;
};

// A drive as the module forwards it: status and climate frames often,
// station, play and key frames now and then. No CAN text records (their
// code-page fields convert through an allocating helper).
inline std::vector<Message> CanTrace()
{
    const std::vector<Message> drive = {
        { 0x3006, { 0x50, 0x00, 0x15, 0x14, 0x20, 0x08, 0, 0x0C } },
        { 0x3006, { 0x50, 0xCE, 0x15, 0x14, 0x20, 0x08, 0, 0x0D } },
        { 0x3131, { 10, 0, 0, 0, 12, 0, 0, 0 } },
        { 0x3132, { 0x02, 0x11, 0x0D, 0x11, 0, 0x10, 0, 4 } },
        { 0x3111, { 0x4C, 0x30, 0x21, 0x10, 0, 0, 0, 12 } },
        { 0x3104, { 0x50, 0x20, 0x41, 0x20, 0, 0, 1, 2 } },
        { 0x3107, { 0x21, 205, 0x08, 1, 0, 0, 0, 0 } },
        { 0x3106, { 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0 } },
        { 0x3028, { 10, 12, 14, 16, 18, 20, 0, 0x12 } },
        { 0x3029, { 0x26, 0x58, 0x1F, 0x5C, 13, 0, 0, 0 } },
        { 0x3502, { 0x26, 0x58, 1, 2, 3, 4, 0, 0 } },
        { 0x3531, { 131, 0, 0, 0, 0, 0, 0, 0 } },
        { 0x3051, { 0, 0x10, 0, 0, 0, 0, 0, 0 } },
        { 0x3051, { 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 0x3101, { 0x10, 0, 0, 0, 0, 0, 0, 0 } },
        { 0x3101, { 0x00, 0, 0, 0, 0, 0, 0, 0 } },
        { 0x3016, { 0x21, 0x13, 0, 0, 0, 0, 0, 0 } },
        { 0x303A, { 0x11, 0, 0x10, 0x22, 0x07, 0x02, 0x01, 0x30 } },
        { 0x3019, { 0x12, 0x34, 0x56, 0x78, 0, 0xFF, 0x55, 0x1A } },
        { 0x3102, { 0, 0x12, 0x35, 0x00, 0x0C, 0x1D, 0, 0x02 } },
        { 0x316A, { 1, 0x20, 0, 0, 0, 0, 0, 0 } },
        { 0x363D, { 0, 0, 0, 0, 0, 0, 0, 0x21 } },
    };
    return drive;
}

// The trace round and round through `deliver`, after one round that takes
// every path once; frames per second, and an error when a frame allocated.
template <class Deliver>
void DecodeTrace(benchmark::State& state, Deliver&& deliver)
{
    const std::vector<Message> trace = CanTrace();
    for (const Message& m : trace)
        deliver(m);
    const long before = AllocationCount();
    std::size_t at = 0;
    for (auto _ : state) {
        deliver(trace[at]);
        at = at + 1 == trace.size() ? 0 : at + 1;
    }
    const long allocations = AllocationCount() - before;
    state.counters["frames_per_s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    if (allocations != 0)
        state.SkipWithError("a CAN frame allocated");
}

}
