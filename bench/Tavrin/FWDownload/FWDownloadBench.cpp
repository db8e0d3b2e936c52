// The firmware download's throughput: a 64 KiB image through the download
// engine (runner thread, link, reading thread) to the module simulator on a
// pseudo-terminal, timed from the file information's acknowledgement to the
// end's (the 3000 ms pause after the port opens is left out).
//
// Paced (115200 baud both ways), a block costs 74.5 byte-times out and a
// 10-byte answer back: 84.5 byte-times (7.3 ms) for 64 bytes, so the line
// allows at most 0.757 of 11,520 B/s; the goal is 0.6 ("share_of_line"),
// which leaves about 1.9 ms of turnaround a block. Unpaced, the figure is the
// engine's and the simulator's own turnaround.
#include "Tavrin/FWDownloadForTypeA/FWDownloadStateForTypeA.h"
#include "tools/velka-sim/Simulator.h"

#include "bench/support/DownloadTiming.h"
#include "tests/support/RandomImage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t kImageSize = 64 * 1024;
constexpr double kLineBytesPerSecond = 11520.0; // 115200 baud, 10 bits a byte

// Times the first block and the end from the texts the download reports.
class TimingSink final : public IFWDownloadSink {
public:
    void OnProgress(int) override { }
    void OnMessage(LPCWSTR text) override
    {
        const std::u16string message(text);
        std::lock_guard lock(m_mutex);
        if (message == u"F/W 업데이트가 진행중입니다." && !m_first)
            m_first = Clock::now();
        if (message == u"F/W 업데이트를 무사히 마쳤습니다.")
            m_done = Clock::now();
        m_last = message;
    }
    // Seconds from the first block to the end; negative when it failed.
    double Seconds()
    {
        std::lock_guard lock(m_mutex);
        if (!m_first || !m_done)
            return -1;
        return std::chrono::duration<double>(*m_done - *m_first).count();
    }

private:
    std::mutex m_mutex;
    std::optional<Clock::time_point> m_first;
    std::optional<Clock::time_point> m_done;
    std::u16string m_last;
};

void BM_FWDownload64KiB(benchmark::State& state)
{
    const unsigned baud = static_cast<unsigned>(state.range(0));
    std::filesystem::path image;
    const std::vector<BYTE> bytes = velka::test::WriteRandomImage("velka-fw-bench", kImageSize, 11, &image);
    const std::string path = image.string();
    const std::u16string parameter = u"4|" + std::u16string(path.begin(), path.end()) + u"|64";

    double total = 0;
    for (auto _ : state) {
        velka::sim::PtyLink link;
        velka::sim::SimulatorOptions options;
        options.baud = baud;
        options.announceMs = 0;
        options.quiet = true;
        std::ostringstream log;
        std::ostringstream errors;
        velka::sim::Simulator simulator(link, velka::sim::ModuleIdentity {}, options, log, errors);
        simulator.Start();
        setenv("VELKA_COM4", link.Path().c_str(), 1);

        TimingSink sink;
        CStateMachineRunner<CFWDownloadTypeA> runner;
        runner.GetManager().SetSink(&sink);
        if (!runner.Initialize() || !runner.Start(parameter.c_str())) {
            state.SkipWithError("the download did not start");
            break;
        }
        while (runner.IsRunning())
            std::this_thread::sleep_for(10ms);
        runner.Stop();
        simulator.Stop();
        const double seconds = sink.Seconds();
        if (!velka::bench::RecordDownload(state, seconds, simulator.ReceivedFirmware() == bytes, total))
            break;
    }
    std::filesystem::remove(image);
    if (total > 0) {
        const double perSecond = static_cast<double>(kImageSize) * static_cast<double>(state.iterations()) / total;
        state.counters["bytes_per_s"] = perSecond;
        state.counters["share_of_line"] = perSecond / kLineBytesPerSecond;
    }
}
// 115200: paced like the car's line; 0: unpaced.
BENCHMARK(BM_FWDownload64KiB)->Arg(115200)->Arg(0)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
