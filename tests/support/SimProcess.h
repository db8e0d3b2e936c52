// The velka-sim program as a child process on its own --link path, its output
// in a log file; ended with SIGTERM (or killed, as a crash would).
#pragma once

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace velka::test {

class SimProcess {
public:
    // `binary` --link `link` `arguments...`, stdout and stderr into `log`.
    SimProcess(const std::string& binary, std::filesystem::path link, std::filesystem::path log,
        const std::vector<std::string>& arguments)
        : m_link(std::move(link))
        , m_log(std::move(log))
    {
        std::vector<std::string> args { binary, "--link", m_link.string() };
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, m_log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        EXPECT_EQ(posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_TRUE(WaitForLink());
    }
    ~SimProcess() { End(SIGTERM); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Sends `signal` and waits for the process to end.
    void End(int signal)
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, signal);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    // The port is (again) where the link points.
    bool WaitForLink(std::chrono::milliseconds limit = velka::test::CaseBudgetLeft()) const
    {
        const auto deadline = velka::test::CaseDeadline(limit);
        while (!std::filesystem::exists(m_link)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    const std::filesystem::path& link() const { return m_link; }
    std::string Log() const { return velka::test::ReadFileBytes(m_log); }

private:
    std::filesystem::path m_link;
    std::filesystem::path m_log;
    pid_t m_pid { -1 };
};

}
