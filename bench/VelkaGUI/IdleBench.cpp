// BM_IdleCpu: build/bin/VelkaGUI with its Zaziziv link as a process beside
// velka-sim as an idle Zaziziv (a hello every 5 s and the module's answers),
// on a private bus: CPU in % of one core and wake-ups per second over
// VELKA_BENCH_IDLE_SECONDS (10; 60 for the figures). Goal: at most 3
// wake-ups a second and 0.1 % of a core.
#include "bench/support/IdleProcess.h"

#include <benchmark/benchmark.h>

namespace {

void BM_IdleCpu(benchmark::State& state)
{
    velka::bench::IdleProgram velkagui("VelkaGUI", { "--profile", "VelkaGUI", "--set", "version=15" });
    if (!velkagui.Started("root/ResidentFlash/Ex/Velka/VelkaGUI.proc")) {
        state.SkipWithError("VelkaGUI did not start beside velka-sim");
        return;
    }
    // The link's start-up pauses (2.4 s from the opening) and the first answers.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    velka::bench::MeasureIdleProcess(state, velkagui.Pid());
}
BENCHMARK(BM_IdleCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}

BENCHMARK_MAIN();
