// A firmware download benchmark's iteration: its time goes into the manual
// timing when the image arrived whole, or the run stops with an error.
#pragma once

#include <benchmark/benchmark.h>

namespace velka::bench {

// False when the run has been skipped: the caller leaves its loop.
inline bool RecordDownload(benchmark::State& state, double seconds, bool imageIntact, double& total)
{
    if (seconds <= 0 || !imageIntact) {
        state.SkipWithError("the download failed");
        return false;
    }
    state.SetIterationTime(seconds);
    total += seconds;
    return true;
}

}
