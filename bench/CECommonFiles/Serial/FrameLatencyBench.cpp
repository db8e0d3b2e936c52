// Frame latency over a pseudo-terminal: the module's side writes one encoded
// frame, the framed layer's reading thread unframes it and runs OnFrame.
// Reported per frame size as p50 and p99 in microseconds; the line itself
// (115200 baud) would add 87 us a byte on the car.
#include "CECommonFiles/Serial/HDLCSerialCE.h"
#include "platform/serial/Pty.h"
#include "tests/support/WireFrame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<BYTE>;

constexpr int kPort = 79;
constexpr auto kFrameWait = std::chrono::seconds(5);

class SignallingLink final : public CHDLCSerialCE, public INonblockSerialListener {
public:
    SignallingLink()
        : CHDLCSerialCE(kPort, 115200)
    {
        SetListener(this);
    }
    ~SignallingLink() override { Stop(); }

    int OnFrame(const BYTE*, int) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_arrived = Clock::now();
            ++m_frames;
        }
        m_changed.notify_all();
        return 1;
    }
    int OnPortOpened() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
        return 1;
    }
    int OnNoData() override { return 1; }
    int OnTick() override { return 1; }
    int OnPortClosed() override { return 1; }

    bool WaitOpen()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kFrameWait, [&] { return m_open; });
    }
    // Time of arrival of frame number `count`, if it came.
    bool WaitFrame(int count, Clock::time_point& arrived)
    {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, kFrameWait, [&] { return m_frames >= count; }))
            return false;
        arrived = m_arrived;
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Clock::time_point m_arrived;
    int m_frames { 0 };
    bool m_open { false };
};

Bytes EncodedFrame(int payloadSize)
{
    Bytes payload(static_cast<std::size_t>(payloadSize));
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<BYTE>(i * 37 + 1);
    return velka::test::Encoded(payload);
}

void BM_FrameLatency(benchmark::State& state)
{
    platform::PtyPair pty;
    const std::string variable = "VELKA_COM" + std::to_string(kPort);
    setenv(variable.c_str(), pty.SlavePath().c_str(), 1);
    SignallingLink link;
    if (!pty.IsOpen() || !link.Start() || !link.WaitOpen()) {
        state.SkipWithError("no pseudo-terminal link");
        return;
    }
    const Bytes frame = EncodedFrame(static_cast<int>(state.range(0)));
    std::vector<double> micros;
    int sent = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Clock::time_point arrived;
        if (!pty.Write(frame) || !link.WaitFrame(++sent, arrived)) {
            state.SkipWithError("frame lost");
            break;
        }
        const std::chrono::duration<double> elapsed = arrived - start;
        state.SetIterationTime(elapsed.count());
        micros.push_back(elapsed.count() * 1e6);
    }
    link.Stop();
    unsetenv(variable.c_str());
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.SetBytesProcessed(static_cast<std::int64_t>(frame.size()) * sent);
}

BENCHMARK(BM_FrameLatency)
    ->Arg(10)
    ->Arg(64)
    ->Arg(1024)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
