// How long a loaded machine held this process's threads while a timeline ran.
// A stall delays the link's writer and the reader that stamps its frames
// alike, so a frame may be late by what the machine took besides the link's
// own margin; a link that waits too long is still late on a quiet machine.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace velka::test {

class StallProbe {
public:
    StallProbe()
        : m_thread([this] { Run(); })
    {
    }
    StallProbe(const StallProbe&) = delete;
    StallProbe& operator=(const StallProbe&) = delete;
    ~StallProbe() { Stop(); }

    // The sum of the wake-ups that came more than kStallMs late: the time the
    // machine kept the process off the processor. Stops the probe.
    int StalledMs()
    {
        Stop();
        return m_stalledMs;
    }

private:
    static constexpr auto kTick = std::chrono::milliseconds(5);
    static constexpr int kStallMs = 10;

    void Run()
    {
        while (!m_stop.load()) {
            const auto before = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(kTick);
            const auto over = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - before - kTick)
                                  .count();
            if (over > kStallMs)
                m_stalledMs += static_cast<int>(over);
        }
    }

    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    std::atomic<bool> m_stop { false };
    int m_stalledMs { 0 }; // written by the probe, read after the join
    std::thread m_thread;
};

}
