// A private X server for a window: Xvfb on a display number it picks itself,
// ended with the object (or before, as a user's Ctrl-C ends it), and
// stopped (SIGSTOP) for a display that does not answer.
#pragma once

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace velka::test {

class XServer {
public:
    static constexpr const char* kProgram = "/usr/bin/Xvfb";
    static bool Installed() { return std::filesystem::exists(kProgram); }

    XServer()
    {
        int pipe[2];
        if (!Installed() || ::pipe(pipe) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // The number's pipe as 3, and nothing else of ours: a server holding
        // a pipe of the test's (a death test's status, CTest's output) would
        // keep its reader waiting after the test's process is gone.
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 3);
        posix_spawn_file_actions_addclosefrom_np(&actions, 4);
        // No GLX: starting it, Mesa pins the server to each core in turn to
        // probe it, and beside busy loops on those cores a start took a minute.
        std::vector<std::string> arguments
            = { kProgram, "-displayfd", "3", "-nolisten", "tcp", "-extension", "GLX", "-screen", "0", "1024x768x24" };
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipe[1]);
        // The number comes once the server takes connections.
        std::string number;
        char c = 0;
        while (m_pid > 0 && read(pipe[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipe[0]);
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
            m_display = std::stoi(number);
    }
    ~XServer() { End(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    int display() const { return m_display; }
    // ":<number>", as DISPLAY names it.
    std::string name() const { return ":" + std::to_string(m_display); }

    pid_t pid() const { return m_pid; }

    // The server stops answering until continued (or ended).
    void Stop() const
    {
        if (m_pid > 0)
            kill(m_pid, SIGSTOP);
    }
    void Continue() const
    {
        if (m_pid > 0)
            kill(m_pid, SIGCONT);
    }

    // Ends the server and waits until it has.
    void End()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        kill(m_pid, SIGCONT); // a stopped one takes it then
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid { -1 };
    int m_display { -1 };
};

}
