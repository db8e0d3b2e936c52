// velka-display: touches and snapshots for a running program's screen.
//
//   velka-display touch 720 32              tap at screen (720, 32)
//   velka-display touch 150 160 --hold 3000 press for three seconds
//   velka-display press 150 160             press only ...
//   velka-display release                   ... and let go
//   velka-display list                      visible windows, topmost first
//   velka-display snapshot [FILE]           PNG of the screen ($VELKA_SNAPSHOT if relative)
//   velka-display snapshot "my shots/a.png" a name with blanks is passed on whole
//   velka-display --pid 1234 list           a given process (default: the newest)
//
// Prints the program's answer; exits 0 when it says "ok", 1 otherwise, and 3
// when the program did not take the command or answer it in time (5 s, a
// touch's hold on top): "velka-display: process 1234 did not answer within 5 s".
#include "platform/window/ControlProtocol.h"
#include "platform/window/Display.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr,
        "usage: velka-display [--pid PID] touch X Y [--hold MS] | press X Y | release | list | snapshot [FILE]\n"
        "  e.g. velka-display touch 720 32\n"
        "       velka-display snapshot screen.png\n");
    return 2;
}

constexpr int kUnanswered = 3;

std::string FindSocket(const std::string& pid)
{
    if (!pid.empty())
        return platform::display::SocketPath(std::atoi(pid.c_str()));
    auto live = platform::display::LiveSockets();
    return live.empty() ? std::string() : live.front();
}

}

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string pid;
    if (args.size() >= 2 && args[0] == "--pid") {
        pid = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h")
        return Usage();
    const std::string line = platform::display::ControlLine(args);

    std::string socket = FindSocket(pid);
    if (socket.empty()) {
        std::fprintf(stderr, "velka-display: no running program in %s\n", platform::display::SocketDirectory().c_str());
        return 1;
    }
    std::vector<std::string> answer;
    std::string error;
    bool unanswered = false;
    bool ok = platform::display::SendControlCommand(socket, line, &answer, &error, &unanswered);
    for (const auto& reply : answer)
        std::printf("%s\n", reply.c_str());
    if (unanswered) {
        std::fflush(stdout);
        std::fprintf(stderr, "velka-display: process %d %s\n", platform::display::SocketPid(socket), error.c_str());
        return kUnanswered;
    }
    if (!ok && answer.empty())
        std::fprintf(stderr, "velka-display: %s\n", error.c_str());
    return ok ? 0 : 1;
}
