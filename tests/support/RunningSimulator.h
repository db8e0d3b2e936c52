// The module simulator running on its own pseudo-terminal, named "COM<n>:"
// while the object lives: Run on a thread of its own until Stop.
#pragma once

#include "tests/support/TestSupport.h"
#include "tools/velka-sim/Simulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace velka::test {

class RunningSimulator {
public:
    // With a scenario, Run plays it once and the simulator keeps reading.
    RunningSimulator(int port, const sim::ModuleIdentity& identity, const sim::SimulatorOptions& options,
        const sim::Scenario* scenario = nullptr)
        : RunningSimulator(port, identity, options, scenario, {})
    {
    }
    // With `symlink`, "COM<n>:" is that link, which follows the port when it
    // vanishes and comes back. A simulator that finds "COM<n>:" already
    // naming its link leaves the environment alone: a test that starts one
    // again while a library's link thread reads the variable sets it itself
    // for the whole case (setenv and unsetenv are not safe beside getenv).
    RunningSimulator(
        int port, const sim::ModuleIdentity& identity, const sim::SimulatorOptions& options, const std::string& symlink)
        : RunningSimulator(port, identity, options, nullptr, symlink)
    {
    }
    RunningSimulator(int port, const sim::ModuleIdentity& identity, const sim::SimulatorOptions& options,
        const sim::Scenario* scenario, const std::string& symlink)
        : m_variable("VELKA_COM" + std::to_string(port))
        , m_scenario(scenario)
    {
        EXPECT_TRUE(m_pty.IsOpen());
        if (!symlink.empty()) {
            EXPECT_TRUE(m_pty.CreateSymlink(symlink));
        }
        m_simulator = std::make_unique<sim::Simulator>(m_pty, identity, options, m_log, m_errors);
        m_simulator->Start();
        m_runner = std::thread([this] { m_simulator->Run(m_scenario, m_stop); });
        const std::string path = symlink.empty() ? m_pty.Path() : symlink;
        const char* now = std::getenv(m_variable.c_str());
        if (!now || path != now)
            m_port.emplace(m_variable, path);
    }
    ~RunningSimulator() { Stop(); }
    RunningSimulator(const RunningSimulator&) = delete;
    RunningSimulator& operator=(const RunningSimulator&) = delete;

    // Ends the run and the link; the log is complete afterwards.
    void Stop()
    {
        if (!m_runner.joinable())
            return;
        m_stop = true;
        m_runner.join();
        m_simulator->Stop();
        m_port.reset();
    }

    sim::Simulator& simulator() { return *m_simulator; }
    std::string Log() const { return m_log.str() + m_errors.str(); }

private:
    std::string m_variable;
    const sim::Scenario* m_scenario;
    sim::PtyLink m_pty;
    std::ostringstream m_log, m_errors;
    std::unique_ptr<sim::Simulator> m_simulator;
    std::atomic<bool> m_stop { false };
    std::thread m_runner;
    std::optional<ScopedEnv> m_port; // "COM<n>:", when this simulator set it
};

}
