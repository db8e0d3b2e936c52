// BM_IdleCpu: build/bin/Tavrin with its bridge library as a process beside
// velka-sim as an idle module (a keep-alive every 5 s and the module's
// answers), on a private bus: CPU in % of one core and wake-ups per second
// over VELKA_BENCH_IDLE_SECONDS (10; 60 for the figures). Goal: at most 3
// wake-ups a second and 0.1 % of a core.
#include "bench/support/IdleProcess.h"

#include <benchmark/benchmark.h>

namespace {

void BM_IdleCpu(benchmark::State& state)
{
    velka::bench::IdleProgram tavrin("Tavrin", { "--set", "version=14" });
    if (!tavrin.Started("bin/Tavrin.proc")) {
        state.SkipWithError("Tavrin did not start beside velka-sim");
        return;
    }
    // The bridge's start-up frames and the module's first answers.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    velka::bench::MeasureIdleProcess(state, tavrin.Pid());
}
BENCHMARK(BM_IdleCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}

BENCHMARK_MAIN();
