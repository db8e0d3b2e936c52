// A private dbus-daemon per test and the programs a test starts on it.
#pragma once

#include "tests/support/TestSupport.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace velka::test {

class PrivateBus {
public:
    // Starts the daemon and points DBUS_SESSION_BUS_ADDRESS at it while the
    // object lives. With a policy file the daemon is as strict as a system
    // bus plus that file.
    explicit PrivateBus(const std::string& policy = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool ok() const { return !m_address.empty(); }
    const std::string& address() const { return m_address; }
    const std::string& dir() const { return m_dir; }

private:
    std::string m_dir;
    std::string m_address;
    pid_t m_daemon { -1 };
    std::optional<ScopedEnv> m_environment;
};

// A program started with its output in files of the bus's folder.
class Program {
public:
    Program(const std::string& dir, const std::string& tag, const std::vector<std::string>& args);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return m_pid; }
    std::string out() const;
    std::string err() const;
    // Waits until the output (or error output) holds `text`, as long as the
    // case's budget lasts: busy cores can be slow to bring it.
    bool WaitOut(const std::string& text, std::chrono::milliseconds limit = velka::test::CaseBudgetLeft()) const;
    bool WaitErr(const std::string& text, std::chrono::milliseconds limit = velka::test::CaseBudgetLeft()) const;
    // Waits for the end; the exit status, or -1 when it did not end in time.
    int Wait(std::chrono::milliseconds limit = velka::test::CaseBudgetLeft());
    void Kill();

private:
    std::string m_out, m_err;
    pid_t m_pid { -1 };
    bool m_reaped { false };
};

}
