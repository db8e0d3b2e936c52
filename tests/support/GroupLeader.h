// A command started as a terminal starts one: the leader of a process group
// of its own, input from /dev/null, output and errors appended to a log (or
// its output into a pipe the test reads); or on a pseudo-terminal of the
// test's, with `stty tostop` or not.
#pragma once

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <string>
#include <sys/eventfd.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velka::test {

// The signals a terminal leaves at their defaults: a test run from a
// background job ignores SIGINT, and a shell cannot trap what it was started
// ignoring.
inline constexpr int kTerminalDefaults[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTTOU, SIGTTIN };

// Starts `arguments` (the first a program's path) with the environment
// `environment`; its process id, or -1. Its output goes to `output` when
// that is a descriptor, its errors to the log. Those signals are at their
// defaults and none is blocked.
inline pid_t SpawnGroupLeader(
    std::vector<std::string> arguments, const std::filesystem::path& log, char* const* environment, int output = -1)
{
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    else
        posix_spawn_file_actions_adddup2(&actions, 2, 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : kTerminalDefaults)
        sigaddset(&defaults, signal);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environment) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Starts `arguments` as SpawnGroupLeader does, its output and errors both
// into a pipe whose reader has gone (`2>&1 | tee` ended by Ctrl-C): every
// write there fails, or raises SIGPIPE. Its process id, or -1.
inline pid_t SpawnForAGoneReader(const std::vector<std::string>& arguments, char* const* environment)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    close(ends[0]);
    std::vector<std::string> command { "/bin/sh", "-c", "exec \"$@\" 2>&1", "sh" };
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t pid = SpawnGroupLeader(command, "/dev/null", environment, ends[1]);
    close(ends[1]);
    return pid;
}

// Starts `arguments` as a terminal does, on a new pseudo-terminal whose
// modes have `stty tostop` or not: the leader of its session, in the
// terminal's foreground. Its process id (-1 on failure), the terminal's
// master in `master`.
inline pid_t SpawnOnTerminal(std::vector<std::string> arguments, char* const* environment, bool tostop, int* master)
{
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = forkpty(master, nullptr, nullptr, nullptr);
    if (pid != 0)
        return pid;
    // A new session is a scheduling group of its own (autogroup), and the
    // kernel can leave such a group runnable with no turn for minutes beside
    // a busy one on the same core; a heavier group is not passed over. Only
    // root may raise it (as CI runs); elsewhere the write fails, harmlessly.
    if (const int group = open("/proc/self/autogroup", O_WRONLY | O_CLOEXEC); group >= 0) {
        [[maybe_unused]] const ssize_t written = write(group, "-10", 3);
        close(group);
    }
    for (const int number : kTerminalDefaults)
        signal(number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    termios modes {};
    tcgetattr(0, &modes);
    modes.c_lflag = tostop ? (modes.c_lflag | TOSTOP) : (modes.c_lflag & ~TOSTOP);
    tcsetattr(0, TCSANOW, &modes);
    execve(argv[0], argv.data(), environment);
    _exit(127);
}

// Copies what comes from a descriptor (a pipe's reading end, a terminal's
// master) to a log, on a thread of its own, until the writers are gone or
// `Close` lets go of it: then a writer finds no reader. The thread sleeps
// until there is output or `Close` wakes it (its event stays set).
class OutputCopy {
public:
    OutputCopy(int fd, const std::filesystem::path& log)
        : m_fd(fd)
        , m_closing(eventfd(0, EFD_CLOEXEC))
        , m_thread([this, log] {
            std::ofstream out(log, std::ios::binary | std::ios::app);
            for (;;) {
                pollfd ready[] = { { m_fd, POLLIN, 0 }, { m_closing, POLLIN, 0 } };
                if (poll(ready, 2, -1) < 0 && errno == EINTR)
                    continue;
                if (ready[1].revents)
                    break;
                char bytes[4096];
                const ssize_t got = read(m_fd, bytes, sizeof bytes);
                if (got <= 0)
                    break;
                out.write(bytes, got).flush();
            }
            m_drained = true;
        })
    {
    }
    ~OutputCopy() { Close(); }
    OutputCopy(const OutputCopy&) = delete;
    OutputCopy& operator=(const OutputCopy&) = delete;

    // True once every writer is gone and all they wrote is in the log.
    bool Drained() const { return m_drained; }

    void Close()
    {
        if (!m_thread.joinable())
            return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_closing, &one, sizeof one);
        m_thread.join();
        close(m_fd);
        close(m_closing);
    }

private:
    int m_fd;
    int m_closing;
    std::atomic<bool> m_drained { false };
    std::thread m_thread;
};

// Where a command's output goes: to its log; through a pipe whose reader the
// test can take away (its errors to the log); or a terminal, with `stty
// tostop` or not (copied to the log).
enum class Output { Log, Pipe, Terminal, StoppingTerminal };

// Starts `arguments` as a terminal does, its output where `output` says; its
// process id (-1 on failure), and in `copy` what copies a pipe's or a
// terminal's output to the log.
inline pid_t SpawnCommand(const std::vector<std::string>& arguments, const std::filesystem::path& log,
    char* const* environment, Output output, std::unique_ptr<OutputCopy>& copy)
{
    pid_t pid = -1;
    int reader = -1;
    if (output == Output::Terminal || output == Output::StoppingTerminal) {
        pid = SpawnOnTerminal(arguments, environment, output == Output::StoppingTerminal, &reader);
    } else if (int ends[2]; output == Output::Pipe && pipe2(ends, O_CLOEXEC) == 0) {
        pid = SpawnGroupLeader(arguments, log, environment, ends[1]);
        close(ends[1]);
        reader = ends[0];
    } else {
        pid = SpawnGroupLeader(arguments, log, environment);
    }
    if (reader >= 0)
        copy = std::make_unique<OutputCopy>(reader, log);
    return pid;
}

}
