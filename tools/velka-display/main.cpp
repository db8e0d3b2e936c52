// velka-display: touches and snapshots for a running program's screen.
//
//   velka-display touch 720 32              tap at screen (720, 32)
//   velka-display touch 150 160 --hold 3000 press for three seconds
//   velka-display press 150 160             press only ...
//   velka-display release                   ... and let go
//   velka-display list                      visible windows, topmost first, then
//                                           "ok sdl" (a window shows them), "ok opening"
//                                           (not the main one yet) or "ok headless"
//   velka-display snapshot [FILE]           PNG of the screen ($VELKA_SNAPSHOT if relative)
//   velka-display snapshot "my shots/a.png" a name with blanks is passed on whole
//   velka-display --pid 1234 list           a given process (default: the newest)
//
// Prints the program's answer, its refusal ("error REASON") as
// "velka-display: REASON" on stderr; exits 0 when it says "ok", 1 otherwise,
// 2 on a usage error, and 3 when the program did not take the command within
// 5 s or answer it in time (5 s, a touch's hold on top): "velka-display:
// process 1234 did not answer within 5 s", the bound that ran out. Every
// error is one line on stderr: run-setup.sh takes the last as its reason.
#include "platform/window/ControlProtocol.h"
#include "platform/window/Display.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr char kPurpose[] = "velka-display: touches and snapshots for a running program's screen\n";
constexpr char kUsage[]
    = "usage: velka-display [--pid PID] touch X Y [--hold MS] | press X Y | release | list | snapshot [FILE]\n"
      "  e.g. velka-display touch 720 32\n"
      "       velka-display snapshot screen.png\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

int UsageError(const std::string& what)
{
    std::fprintf(stderr, "velka-display: %s (velka-display --help gives the usage)\n", what.c_str());
    return 2;
}

bool IsProcessNumber(const std::string& text)
{
    return !text.empty() && text.size() <= 9 && text.front() != '0'
        && text.find_first_not_of("0123456789") == std::string::npos;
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
    if (!args.empty() && args[0] == "--pid") {
        if (args.size() < 2 || !IsProcessNumber(args[1]))
            return UsageError("--pid needs a process number");
        pid = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty())
        return Usage();
    if (args[0] == "--help" || args[0] == "-h") {
        std::fputs(kPurpose, stdout);
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args[0].starts_with('-'))
        return UsageError("unknown option " + args[0]);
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
    for (const auto& reply : answer) {
        // The program's refusal is the call's reason: on stderr, where the
        // scripts look for it.
        if (!ok && &reply == &answer.back() && reply.rfind("error ", 0) == 0) {
            std::fflush(stdout);
            std::fprintf(stderr, "velka-display: %s\n", reply.c_str() + 6);
        } else {
            std::printf("%s\n", reply.c_str());
        }
    }
    if (unanswered) {
        std::fflush(stdout);
        std::fprintf(stderr, "velka-display: process %d %s\n", platform::display::SocketPid(socket), error.c_str());
        return kUnanswered;
    }
    if (!ok && answer.empty())
        std::fprintf(stderr, "velka-display: %s\n", error.c_str());
    return ok ? 0 : 1;
}
