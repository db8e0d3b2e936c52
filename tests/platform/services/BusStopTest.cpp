// The bus thread's own end. Each case stops this process's bus for good, so
// these suites stay out of the bus tests' one-process run.
#include "platform/bus/BusTesting.h"
#include "tests/platform/services/BusFixture.h"
#include "tests/platform/services/HeldBusThread.h"
#include "tests/support/ProgramTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A stop asked for right after the loop looked for one, before it waits
// again: the wake-up it writes must still end the wait.
TEST(BusStop, AStopAskedRightAfterTheLoopLookedIsNotLost)
{
    platform::bus::test::SetLoopHook([] { platform::bus::test::RequestStop(); });
    EXPECT_TRUE(platform::bus::test::WaitStopped(velka::test::CaseBudgetLeft()));
}

velka::test::HeldBusThread* g_heldBeforeTheStop = nullptr;
std::atomic<bool> g_loopLookedAgain { false };
thread_local bool t_askingForTheStop = false;

// Holds the asking thread up after its wake-up until the loop, let go, has
// taken the wake-up and looked again (or ended).
void LetTheLoopLookAgain()
{
    if (!t_askingForTheStop)
        return;
    t_askingForTheStop = false;
    g_heldBeforeTheStop->Release();
    g_loopLookedAgain.wait(false);
}

// A stop asked from another thread after the loop looked, before it waits:
// the loop is seen to take the wake-up and look again before the stop has
// returned, so only a stop set before its wake-up is written still ends it.
TEST(BusStop, AStopAskedFromAnotherThreadBeforeTheLoopWaitsIsNotLost)
{
    velka::test::HeldBusThread held;
    g_heldBeforeTheStop = &held;
    // Taken at the loop's next look, if it has one.
    platform::bus::test::SetLoopHook([] {
        g_loopLookedAgain = true;
        g_loopLookedAgain.notify_all();
    });
    std::thread ended([] {
        platform::bus::test::WaitStopped(velka::test::CaseBudgetLeft());
        g_loopLookedAgain = true;
        g_loopLookedAgain.notify_all();
    });
    platform::bus::test::SetWakeHook(LetTheLoopLookAgain);
    t_askingForTheStop = true;
    platform::bus::test::RequestStop();
    EXPECT_TRUE(platform::bus::test::WaitStopped(velka::test::CaseBudgetLeft()));
    ended.join();
    platform::bus::test::SetWakeHook(nullptr);
}

// The signals a program catches for its close, per /proc (SigCgt).
std::uint64_t CaughtSignals(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0)
            return std::stoull(line.substr(7), nullptr, 16);
    }
    return 0;
}

// A program whose exit waits for its bus thread ends on the first close
// signal, although it caught the signals before it began to exit.
TEST(BusExit, ACloseSignalEndsAProgramWhoseExitHasBegun)
{
    const struct {
        const char* name;
        int signal;
    } cases[] = { { "SIGTERM", SIGTERM }, { "SIGINT", SIGINT } };
    velka::test::ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t bit = std::uint64_t { 1 } << (c.signal - 1);
        velka::test::Program probe(dir.path().string(), c.name, { BUS_EXIT_PROBE });
        ASSERT_TRUE(probe.WaitErr("exiting")) << probe.err();
        // Caught until main returned; the exit lets go of it.
        ASSERT_TRUE(velka::test::WaitUntil(
            [&] { return (CaughtSignals(probe.pid()) & bit) == 0; }, velka::test::CaseBudgetLeft()))
            << "the exit still catches " << c.name;
        ASSERT_EQ(kill(probe.pid(), c.signal), 0);
        EXPECT_EQ(probe.Wait(), 128 + c.signal) << probe.err();
    }
}

// The exit waits for a held bus thread no longer than its wait, then ends
// the program (the thread is left running).
TEST(BusExit, AnExitEndsOnceItsWaitForAHeldBusThreadRunsOut)
{
    velka::test::ScratchDir dir;
    velka::test::Program probe(dir.path().string(), "short", { BUS_EXIT_PROBE, "200" });
    ASSERT_TRUE(probe.WaitErr("exiting")) << probe.err();
    EXPECT_EQ(probe.Wait(), 0) << "still waiting for its bus thread after a 200 ms wait";
}

// The exit stops the bus thread after the static objects were destroyed:
// another process's show and bring-to-top that it serves then still find the
// window system's hooks.
TEST(BusExit, CallsServedAsTheExitStopsTheBusFindTheWindowHooks)
{
    velka::test::PrivateBus bus;
    ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
    velka::test::Program probe(bus.dir(), "serving", { BUS_EXIT_SERVING_PROBE });
    EXPECT_EQ(probe.Wait(), 0) << probe.err();
    for (const char* line : { "show 5", "bringtotop", "screen changed" })
        EXPECT_NE(probe.err().find(line), std::string::npos) << line << " in\n" << probe.err();
}

}
