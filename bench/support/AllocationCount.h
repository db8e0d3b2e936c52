// Every allocation of a benchmark program counted, so a decoder that
// allocates per message shows in its figures. Linking this replaces the
// global operator new and delete of the program.
#pragma once

namespace velka::bench {

long AllocationCount();
// Those of the calling thread only: what other threads do meanwhile is not counted.
long ThreadAllocationCount();

// Counts the allocations from its making to Report: the counter
// allocs_per_frame over `frames`, and an error when `strict` and any was made.
class AllocationsPerFrame {
public:
    AllocationsPerFrame()
        : m_before(AllocationCount())
    {
    }
    // A template, so tests that count allocations need no benchmark library.
    template <class BenchmarkState>
    void Report(BenchmarkState& state, double frames, bool strict = true) const
    {
        const long allocations = AllocationCount() - m_before;
        state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations) / frames : 0.0;
        if (strict && allocations != 0)
            state.SkipWithError("a frame allocated");
    }

private:
    long m_before;
};

}
