// A program that links the bus and catches SIGTERM and SIGINT as the
// programs do (a flag nothing reads at exit), then begins its exit while its
// bus thread is held, so the exit waits for it: a close signal must end it.
// Its argument, when given, is the exit's wait in milliseconds (10 minutes
// otherwise): the exit must end once it runs out.
#include "platform/Sync.h"
#include "platform/bus/BusTesting.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<bool> g_closeAsked { false };
std::atomic<bool> g_held { false };

void OnCloseSignal(int) { g_closeAsked = true; }

}

int main(int argc, char** argv)
{
    std::signal(SIGTERM, OnCloseSignal);
    std::signal(SIGINT, OnCloseSignal);
    platform::bus::test::SetExitWait(
        argc > 1 ? std::chrono::milliseconds(std::atol(argv[1])) : std::chrono::minutes(10));
    platform::bus::test::SetLoopHook([] {
        g_held = true;
        g_held.notify_one();
        for (;;)
            Sleep(1000);
    });
    g_held.wait(false);
    std::fputs("exiting\n", stderr);
    return 0;
}
