// Helpers of the programs' benchmarks: settings from the environment,
// bounded waits, this process's CPU time, velka-sim as an idle module in
// another process, and the latency of frames until they are presented.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace velka::bench {

using Clock = std::chrono::steady_clock;

// The positive value of variable `name`, else `fallback`.
inline int EnvInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// User and system CPU of this process so far.
inline double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// `binary` --quiet --link `link` `arguments...`, its output discarded;
// ended with SIGTERM. An idle module announces itself every 5 s and
// otherwise stays quiet.
class IdleModule {
public:
    IdleModule(const std::string& binary, const std::string& link, const std::vector<std::string>& arguments)
        : m_link(link)
    {
        std::vector<std::string> args { binary, "--quiet", "--link", link };
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&quiet, 1, 2);
        if (posix_spawn(&m_pid, binary.c_str(), &quiet, nullptr, argv.data(), environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&quiet);
    }
    ~IdleModule()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    IdleModule(const IdleModule&) = delete;
    IdleModule& operator=(const IdleModule&) = delete;

    // True once the module runs and its link is there (within 5 s).
    bool Ready() const
    {
        return m_pid > 0 && WaitFor([&] { return std::filesystem::exists(m_link); }, std::chrono::seconds(5));
    }

private:
    std::string m_link;
    pid_t m_pid { 0 };
};

// Each iteration sleeps `seconds` and reports this process's CPU over that
// time in % of one core as the counter cpu_percent.
inline void MeasureIdleCpu(benchmark::State& state, int seconds)
{
    double percent = 0;
    for (auto _ : state) {
        const double cpu = CpuSeconds();
        const Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        percent = 100.0 * (CpuSeconds() - cpu) / wall;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent"] = percent;
    state.counters["seconds"] = seconds;
}

// Calls `present` once an iteration: the microseconds from a frame's write
// to the end of the paint that shows it, none when it did not show (lost,
// counted as 0.2 s). Reports p50, p99, p99.9, the maximum and the lost.
inline void MeasurePresents(benchmark::State& state, const std::function<std::optional<double>()>& present)
{
    std::vector<double> micros;
    int lost = 0;
    for (auto _ : state) {
        if (const std::optional<double> us = present()) {
            micros.push_back(*us);
            state.SetIterationTime(*us / 1e6);
        } else {
            ++lost;
            state.SetIterationTime(0.2);
        }
    }
    if (micros.empty()) {
        state.SkipWithError("no frame was presented");
        return;
    }
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) { return micros[std::min(micros.size() - 1, std::size_t(q * micros.size()))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["p999_us"] = at(0.999);
    state.counters["max_us"] = micros.back();
    state.counters["lost"] = lost;
}

}
