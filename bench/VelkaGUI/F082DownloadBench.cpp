// The 0xF082 download's throughput: a 16 KiB image through the receiver and
// transmitter threads to velka-sim's Zaziziv module on a pseudo-terminal,
// timed from the header's acknowledgement to the end's.
//
// Paced (115200 8N1 both ways), a data packet is 262 byte-times out and one
// 'U' back: the line allows 256/263 = 0.973 of 11,520 B/s; the goal is 0.85
// ("share_of_line"). A receiver that only polled every 50 ms would manage one
// packet a poll, about 0.44. Unpaced, "turnaround_ms" is the host's and the
// simulator's time per packet (goal < 0.5 ms, 2 % of a paced packet's 22.8 ms).
#include "VelkaGUI/FWDownload/Downloader/FWDownloadReceiver.h"
#include "platform/Text.h"
#include "tools/velka-sim/Simulator.h"

#include "bench/support/DownloadTiming.h"
#include "tests/support/RandomImage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kImageSize = 16 * 1024;
constexpr int kPackets = kImageSize / 256 + 1; // the data packets and the end
constexpr double kLineBytesPerSecond = 11520.0;
constexpr int kPort = 75;

// Times the header's acknowledgement (its second "preparing" text) and the
// end's (the completed text).
class TimingSink final : public IDownloadStatusSink {
public:
    BOOL PostStatusText(LPCWSTR text) override
    {
        const std::u16string message(text);
        std::lock_guard lock(m_mutex);
        if (message == u"화일전송 준비중입니다." && ++m_preparing == 2)
            m_header = Clock::now();
        if (message == u"화일전송을 완료하였습니다.")
            m_done = Clock::now();
        if (message == u"화일전송을 완료하였습니다." || message == u"화일전송에 실패 했습니다.") {
            m_over = true;
            m_changed.notify_all();
        }
        return TRUE;
    }
    BOOL PostProgress(BYTE) override { return TRUE; }
    int GetPort() const override { return kPort; }

    // Seconds from the header's acknowledgement to the end's; negative on failure.
    double WaitSeconds()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_over; });
        if (!m_header || !m_done)
            return -1;
        return std::chrono::duration<double>(*m_done - *m_header).count();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_preparing { 0 };
    bool m_over { false };
    std::optional<Clock::time_point> m_header;
    std::optional<Clock::time_point> m_done;
};

void BM_F082Download16KiB(benchmark::State& state)
{
    const unsigned baud = static_cast<unsigned>(state.range(0));
    std::filesystem::path image;
    const std::vector<BYTE> bytes = velka::test::WriteRandomImage("velka-f082-bench", kImageSize, 7, &image);
    const std::u16string path = platform::Utf8ToUtf16(image.string());

    double total = 0;
    for (auto _ : state) {
        velka::sim::PtyLink link;
        velka::sim::SimulatorOptions options;
        options.profile = velka::sim::FindProfile("VelkaGUI");
        options.baud = baud;
        options.announceMs = 0;
        options.quiet = true;
        std::ostringstream log;
        velka::sim::Simulator simulator(link, velka::sim::ModuleIdentity {}, options, log, log);
        simulator.Start();
        setenv("VELKA_COM75", link.Path().c_str(), 1);

        TimingSink sink;
        CFWDownloadReceiver receiver(&sink, kPort, 115200, path.c_str());
        if (!receiver.Start()) {
            state.SkipWithError("the receiver did not start");
            break;
        }
        const double seconds = sink.WaitSeconds();
        receiver.Stop();
        simulator.Stop();
        if (!velka::bench::RecordDownload(state, seconds, simulator.ReceivedFirmware() == bytes, total))
            break;
    }
    std::filesystem::remove(image);
    if (total > 0) {
        const double iterations = static_cast<double>(state.iterations());
        const double perSecond = static_cast<double>(kImageSize) * iterations / total;
        state.counters["bytes_per_s"] = perSecond;
        state.counters["share_of_line"] = perSecond / kLineBytesPerSecond;
        state.counters["turnaround_ms"] = total * 1000.0 / (iterations * kPackets);
    }
}
// 115200: paced like the module's line; 0: unpaced (the turnaround alone).
BENCHMARK(BM_F082Download16KiB)->Arg(115200)->Arg(0)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
