// A program of build/bin as its own process beside velka-sim as an idle
// module, on a private message bus, measured from /proc: its CPU (utime +
// stime) in % of one core and its wake-ups (voluntary and non-voluntary
// context switches of its threads) per second.
#pragma once

#include "bench/support/IdleModule.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velka::bench {

// What /proc says of a process.
struct ProcessTimes {
    double cpuSeconds { 0 }; // utime + stime, every thread it ever had
    double runSeconds { 0 }; // time on a CPU of its living threads (schedstat, finer)
    long switches { 0 }; // context switches of its living threads
    int threads { 0 };
};

inline ProcessTimes ReadProcessTimes(pid_t pid)
{
    ProcessTimes times;
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    std::ifstream stat(proc / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: state is field 3,
    // utime 14 and stime 15.
    const std::size_t close = text.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        double utime = 0, stime = 0;
        for (int n = 3; fields >> field && n <= 15; ++n) {
            if (n == 14)
                utime = std::stod(field);
            else if (n == 15)
                stime = std::stod(field);
        }
        times.cpuSeconds = (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(proc / "task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double nanoseconds = 0;
        if (schedstat >> nanoseconds)
            times.runSeconds += nanoseconds / 1e9;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                times.switches += std::stol(line.substr(line.find(':') + 1));
        }
        ++times.threads;
    }
    return times;
}

// A folder of its own with a copy of build/bin, a private bus, velka-sim on
// a pseudo-terminal as "COM4:" and the program, ended with the object.
class IdleProgram {
public:
    IdleProgram(const std::string& program, const std::vector<std::string>& moduleArguments)
        : m_path(std::filesystem::temp_directory_path() / ("velka-idle-" + std::to_string(std::random_device {}())))
    {
        std::filesystem::create_directories(m_path / "runtime");
        std::filesystem::permissions(m_path / "runtime", std::filesystem::perms::owner_all);
        std::filesystem::create_directories(m_path / "root" / "ResidentFlash" / "Ex" / "Velka");
        std::filesystem::copy(VELKA_BIN_DIR, m_path / "bin", std::filesystem::copy_options::recursive);
        if (!StartBus())
            return;
        setenv("VELKA_REGISTRY", (m_path / "registry").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_path / "runtime").c_str(), 1);
        setenv("VELKA_SNAPSHOT", m_path.c_str(), 1);
        setenv("VELKA_ROOT", (m_path / "root").c_str(), 1);
        setenv("VELKA_DISPLAY", "headless", 1);
        setenv("VELKA_TRACE", "off", 1);
        setenv("VELKA_ART", "signature", 1);
        const std::string port = (m_path / "com4").string();
        setenv("VELKA_COM4", port.c_str(), 1);
        m_module = std::make_unique<IdleModule>((m_path / "bin" / "velka-sim").string(), port, moduleArguments);
        if (!m_module->Ready())
            return;
        const std::string binary = (m_path / "bin" / program).string();
        const std::filesystem::path bin = m_path / "bin";
        std::vector<char*> argv { const_cast<char*>(binary.c_str()), nullptr };
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&quiet, 1, 2);
        // The programs keep files beside themselves, run from their folder.
        posix_spawn_file_actions_addchdir_np(&quiet, bin.c_str());
        if (posix_spawn(&m_pid, binary.c_str(), &quiet, nullptr, argv.data(), environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&quiet);
    }
    ~IdleProgram()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            // A second signal ends a program that did not close in time.
            if (!WaitFor([&] { return waitpid(m_pid, nullptr, WNOHANG) == m_pid; }, std::chrono::seconds(10))) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
            }
        }
        m_module.reset();
        if (m_bus > 0)
            kill(m_bus, SIGTERM);
        for (const char* name : { "VELKA_COM4", "VELKA_ROOT", "VELKA_SNAPSHOT", "XDG_RUNTIME_DIR", "VELKA_REGISTRY" })
            unsetenv(name);
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    IdleProgram(const IdleProgram&) = delete;
    IdleProgram& operator=(const IdleProgram&) = delete;

    pid_t Pid() const { return m_pid; }
    // True once the program runs and has written `file` (a path inside the
    // folder) within 20 s.
    bool Started(const std::string& file) const
    {
        return m_pid > 0
            && WaitFor([&] { return std::filesystem::exists(m_path / file) || waitpid(m_pid, nullptr, WNOHANG) != 0; },
                std::chrono::seconds(20))
            && std::filesystem::exists(m_path / file);
    }

private:
    bool StartBus()
    {
        if (std::system("command -v dbus-daemon > /dev/null 2>&1") != 0)
            return false;
        const std::string command = "dbus-daemon --session --fork --print-address=1 --print-pid=1 --address=unix:path="
            + (m_path / "bus").string();
        std::FILE* daemon = popen(command.c_str(), "r");
        if (!daemon)
            return false;
        char address[512] {};
        char pid[64] {};
        const bool read = std::fgets(address, sizeof address, daemon) && std::fgets(pid, sizeof pid, daemon);
        pclose(daemon);
        if (!read)
            return false;
        std::string text = address;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        setenv("DBUS_SESSION_BUS_ADDRESS", text.c_str(), 1);
        m_bus = static_cast<pid_t>(std::atol(pid));
        return true;
    }

    std::filesystem::path m_path;
    pid_t m_bus { 0 };
    std::unique_ptr<IdleModule> m_module;
    pid_t m_pid { 0 };
};

// One iteration of `seconds` (VELKA_BENCH_IDLE_SECONDS, default 10): the
// program's CPU in % of one core (cpu_percent from utime + stime, in ticks;
// run_percent from its threads' time on a CPU, in ns), its wake-ups per second
// (wakeups_per_s), its threads and the machine's one-minute load (load1).
inline void MeasureIdleProcess(benchmark::State& state, pid_t pid)
{
    const int seconds = EnvInt("VELKA_BENCH_IDLE_SECONDS", 10);
    ProcessTimes before, after;
    double wall = 0;
    for (auto _ : state) {
        before = ReadProcessTimes(pid);
        const Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        after = ReadProcessTimes(pid);
        wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
    }
    double load[1] {};
    getloadavg(load, 1);
    state.counters["cpu_percent"] = 100.0 * (after.cpuSeconds - before.cpuSeconds) / wall;
    state.counters["run_percent"] = 100.0 * (after.runSeconds - before.runSeconds) / wall;
    state.counters["wakeups_per_s"] = static_cast<double>(after.switches - before.switches) / wall;
    state.counters["threads"] = after.threads;
    state.counters["seconds"] = seconds;
    state.counters["load1"] = load[0];
}

}
