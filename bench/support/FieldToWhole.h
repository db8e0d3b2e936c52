// One changed field end to end against the whole screen: each step
// invalidates and paints (on the calling thread) and the headless back-end
// presents what the paint changed, as a running program does. The two are
// timed alternately in one run, so load changes reach both alike.
#pragma once

#include "platform/window/Display.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>

namespace velka::bench {

// The headless back-end for the benchmark's lifetime (no socket, no signals).
class HeadlessDisplay {
public:
    HeadlessDisplay()
    {
        platform::display::Options options;
        options.backend = "headless";
        options.control_socket = false;
        options.close_signals = false;
        platform::display::Start(options);
    }
    ~HeadlessDisplay() { platform::display::Stop(); }
    HeadlessDisplay(const HeadlessDisplay&) = delete;
    HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;
};

// Counters: field_to_whole (goal <= 0.25), field_us, whole_us and
// presents_per_step (1 when each paint was presented).
inline void MeasureFieldToWhole(
    benchmark::State& state, const std::function<void()>& field, const std::function<void()>& whole)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration fieldTime {}, wholeTime {};
    const unsigned framesBefore = platform::display::FramesShown();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        field();
        const auto t1 = Clock::now();
        whole();
        const auto t2 = Clock::now();
        fieldTime += t1 - t0;
        wholeTime += t2 - t1;
    }
    const auto us = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(state.iterations());
    };
    state.counters["field_us"] = us(fieldTime);
    state.counters["whole_us"] = us(wholeTime);
    state.counters["field_to_whole"] = us(wholeTime) > 0 ? us(fieldTime) / us(wholeTime) : 0.0;
    state.counters["presents_per_step"] = static_cast<double>(platform::display::FramesShown() - framesBefore)
        / (2.0 * static_cast<double>(state.iterations()));
}

}
