// What ended processes leave behind, made on purpose: a process id nobody
// has any more, and socket files as a dead or a live server leaves them;
// and a process stopped as `kill -STOP` leaves it.
#pragma once

#include "tests/support/TestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velka::test {

// TRUE when this process holds open a file whose path contains `part` (a
// named mutex's or a lock file's name, say).
inline bool HoldsFileNamed(const std::string& part)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code ignored;
        const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
        if (target.find(part) != std::string::npos)
            return true;
    }
    return false;
}

// The id of a child that has ended and been reaped.
inline int EndedPid()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return static_cast<int>(child);
}

// True when every thread of process `pid` has stopped (false once it is gone).
inline bool Stopped(int pid)
{
    bool stopped = true;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        // Whole: the state follows the command name, which may hold
        // blanks, ')' and line ends.
        const std::string stat = ReadFileBytes(task.path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'T')
            stopped = false;
    }
    return stopped && !error;
}

// Stops process `pid` (SIGSTOP) and waits until every thread of it has
// stopped: the signal takes one thread first, and the others may still run
// for a while. False when that did not happen within 20 s.
inline bool StopProcess(int pid)
{
    if (kill(pid, SIGSTOP) != 0)
        return false;
    const auto end = CaseDeadline(std::chrono::seconds(20));
    while (std::chrono::steady_clock::now() < end) {
        if (Stopped(pid))
            return true;
        usleep(1000);
    }
    return false;
}

// Stops process group `group` (SIGSTOP) and waits until each of its
// processes has stopped: one that has not yet taken the stop when another
// signal comes takes the lower-numbered first (SIGTERM before SIGSTOP), and
// ends of it. False when that did not happen within 20 s.
inline bool StopGroup(int group)
{
    if (kill(-group, SIGSTOP) != 0)
        return false;
    const auto end = CaseDeadline(std::chrono::seconds(20));
    while (std::chrono::steady_clock::now() < end) {
        bool stopped = true;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") == std::string::npos && getpgid(std::stoi(name)) == group
                && !Stopped(std::stoi(name)))
                stopped = false;
        }
        if (stopped && !error)
            return true;
        usleep(1000);
    }
    return false;
}

// A unix socket bound at `path`. Listening: its descriptor, for the caller to
// close; else closed at once, so the file stays with nobody behind it (-1).
// -2 when it cannot be bound.
inline int BindSocketFile(const std::string& path, bool listening)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || (listening && listen(fd, 1) != 0)) {
        if (fd >= 0)
            close(fd);
        return -2;
    }
    if (listening)
        return fd;
    close(fd);
    return -1;
}

}
