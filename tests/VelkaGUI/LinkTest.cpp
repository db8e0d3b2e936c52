#include "VelkaGUI/Comm/Zaziziv/DezuzuzOdedoduVA.h"
#include "VelkaGUI/Comm/Zaziziv/VuruzerEdodiv.h"
#include "VelkaGUI/Comm/Zaziziv/ZizidizIrORori.h"
#include "tests/support/CopyingVuvazidListener.h"
#include "tests/support/ModuleEnd.h"
#include "tests/support/PtyPort.h"
#include "tests/support/StallProbe.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include <memory>

namespace {

using namespace velka::test;
using std::chrono::duration_cast;
using std::chrono::milliseconds;

constexpr int kLinkPort = 81;

// The dialog's wiring: database behind the link, the transmit thread on it.
struct Wired {
    Wired()
    {
        db.SetListener(&listener);
        link->SetPort(kLinkPort, 115200);
        link->SetReceiver(&db);
        tx.SetLink(link.get());
    }
    void Start()
    {
        link->Start();
        tx.Start();
    }
    void Stop()
    {
        tx.Stop();
        link->Stop();
    }
    CopyingVuvazidListener listener;
    CDezuzuzOdedoduVA db;
    std::unique_ptr<CVuruzerEdodiv> link = std::make_unique<CVuruzerEdodiv>();
    CZizidizIrORori tx;
};

long Ms(Clock::time_point from, Clock::time_point to) { return duration_cast<milliseconds>(to - from).count(); }

// The module's waits: what is left of the case's budget, in ms.
int BudgetMs() { return static_cast<int>(CaseBudgetLeft().count()); }

TEST(ZazizivLink, StartsWithHelloThenFourHelloRefreshPairsThenAHelloEveryFiveSeconds)
{
    ModuleEnd module(kLinkPort);
    Wired wired;
    StallProbe stalls;
    const auto started = Clock::now();
    wired.Start();
    const auto frames = module.WaitFrames(10, BudgetMs());
    wired.Stop();
    const long stalledMs = stalls.StalledMs();
    ASSERT_GE(frames.size(), 10u);
    const WORD expected[] = { 0x1000, 0x1000, 0x1003, 0x1000, 0x1003, 0x1000, 0x1003, 0x1000, 0x1003, 0x1000 };
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(frames[i].id(), expected[i]) << "frame " << i;
    EXPECT_EQ(frames[0].payload, (Bytes { 0x00, 0x10 }));
    EXPECT_EQ(frames[2].payload, (Bytes { 0x03, 0x10 }));
    // The pauses, with room for a busy machine (the queue drains every 100 ms).
    // Nothing leaves before the start, and a late reader only stamps later:
    // the least times count from the start, the most from the first frame,
    // beside what the machine held the process (StallProbe).
    EXPECT_GE(Ms(started, frames[1].time), 1900);
    EXPECT_LE(Ms(frames[0].time, frames[1].time), 4000 + stalledMs);
    EXPECT_GE(Ms(started, frames[9].time), 4900);
    EXPECT_LE(Ms(frames[0].time, frames[9].time), 8000 + stalledMs);
}

TEST(ZazizivLink, ModuleMessagesReachTheDatabaseAndTheTexts)
{
    ModuleEnd module(kLinkPort);
    Wired wired;
    EXPECT_EQ(wired.link->GetVersionText(), u"N/A");
    EXPECT_EQ(wired.link->GetModelName(), u"N/A");
    wired.Start();
    ASSERT_TRUE(module.WaitFor(0x1000, BudgetMs()));
    // A corrupt frame and a cut one are dropped; the next is decoded.
    Bytes bad = FrameMessage(0x2000, { 15, 'M', 'G', 'S', '1', '2', '3' });
    bad[3] ^= 0x01;
    module.SendRaw(bad);
    const Bytes good = FrameMessage(0x2000, { 15, 'M', 'G', 'S', '1', '2', '3' });
    module.SendRaw(Bytes(good.begin(), good.begin() + 4));
    module.SendRaw({ 0x7E });
    module.SendRaw(good);
    module.Send(0x3183, { 0x13, 0x01, 5, 0, 0, 0, 0, 0 });
    WaitUntil([&] { return wired.listener.calls >= 2; }, CaseBudgetLeft());
    wired.Stop();
    EXPECT_EQ(wired.listener.slots,
        (std::vector<int> { CopyingVuvazidListener::kModuleVersion, CopyingVuvazidListener::kAHUStatus }));
    EXPECT_EQ(wired.listener.ahu.ModeByte, 5);
    EXPECT_EQ(wired.link->GetVersionText(), u"V1.5");
    EXPECT_EQ(wired.link->GetModelName(), u"GS123");
}

TEST(ZazizivLink, VersionAndModelTexts)
{
    struct Case {
        Bytes data;
        const char16_t* version;
        const char16_t* model;
    };
    const Case cases[] = {
        { { 15, 'M', 'A', 'B', 'C', 'D', 'E', 'F' }, u"V1.5", u"ABCDE" },
        { { 0, 'M', 'A', 'B', 0, 'D', 'E' }, u"V0.0", u"AB" },
        { { 255, 'M', 'X' }, u"V25.5", u"X" },
        { {}, u"V0.0", u"" },
    };
    CVuruzerEdodiv link;
    CDezuzuzOdedoduVA db;
    // No receiver: nothing is noted.
    const Bytes first = FrameMessage(0x2000, cases[0].data);
    link.PutReceived(first.data(), static_cast<int>(first.size()));
    EXPECT_EQ(link.GetVersionText(), u"N/A");
    link.SetReceiver(&db);
    for (const Case& c : cases) {
        const Bytes frame = FrameMessage(0x2000, c.data);
        link.PutReceived(frame.data(), static_cast<int>(frame.size()));
        EXPECT_EQ(link.GetVersionText(), c.version);
        EXPECT_EQ(link.GetModelName(), c.model);
    }
}

TEST(ZazizivLink, KeysAreQueuedAndAFullQueueRefusesTheNewest)
{
    CVuruzerEdodiv link;
    EXPECT_TRUE(link.SendKey(0x141));
    BYTE out[74] {};
    int length = 0;
    ASSERT_TRUE(link.GetTxQueue().Pop(out, length));
    EXPECT_EQ(Bytes(out, out + length), (Bytes { 0x01, 0x10, 0x41 }));

    std::vector<std::string> traces;
    platform::SetTraceCapture([&](std::string_view line) { traces.emplace_back(line); });
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(link.SendKey(i)) << i;
    EXPECT_FALSE(link.SendHello());
    platform::SetTraceCapture(nullptr);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find("CMN_Q : Queue Full."), std::string::npos);
    for (int i = 0; i < 255; ++i) {
        ASSERT_TRUE(link.GetTxQueue().Pop(out, length));
        EXPECT_EQ(out[2], i);
    }
    EXPECT_TRUE(link.GetTxQueue().IsEmpty());
}

TEST(ZazizivLink, WritesWithoutAPortFailAndAreLost)
{
    CVuruzerEdodiv link;
    link.SendHello();
    EXPECT_FALSE(link.ProcessTxQueue()); // popped, not written
    EXPECT_TRUE(link.GetTxQueue().IsEmpty());
    EXPECT_FALSE(link.ProcessTxQueue());
}

TEST(ZazizivLink, TheTransmitThreadSleepsUntilAMessageIsQueued)
{
    CVuruzerEdodiv link;
    CZizidizIrORori tx;
    tx.SetLink(&link);
    ASSERT_TRUE(tx.Start());
    ASSERT_TRUE(WaitUntil([&] { return tx.GetThreadId() != 0 && ThreadSleeps(tx.GetThreadId()) >= 0; }));
    Sleep(100); // its start-up trace and first wait
    const long before = ThreadSleeps(tx.GetThreadId());
    Sleep(500); // a 100 ms poll would wake 5 times
    EXPECT_LE(ThreadSleeps(tx.GetThreadId()) - before, 1);
    // Without a port each write fails: the message is popped and lost.
    link.SendKey(0x43);
    EXPECT_TRUE(WaitUntil([&] { return link.GetTxQueue().IsEmpty() == TRUE; }));
    tx.Stop();
}

TEST(ZazizivLink, FailedWritesLoseOneMessageEveryRest)
{
    CVuruzerEdodiv link;
    CZizidizIrORori tx;
    tx.SetLink(&link);
    ASSERT_TRUE(tx.Start());
    const auto queued = Clock::now();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(link.SendKey(i));
    ASSERT_TRUE(WaitUntil([&] { return link.GetTxQueue().IsEmpty() == TRUE; }));
    // The first at once, each of the others after a rest.
    EXPECT_GE(Ms(queued, Clock::now()), static_cast<long>(2 * CZizidizIrORori::kRestMs));
    tx.Stop();
}

TEST(ZazizivLink, AStopDuringStartUpEndsAfterThePausesAndClosesThePort)
{
    ModuleEnd module(kLinkPort);
    Wired wired;
    wired.Start();
    ASSERT_TRUE(module.WaitFor(0x1000, BudgetMs()));
    StallProbe stalls;
    const auto asked = Clock::now();
    wired.link->Stop();
    const auto stopped = Clock::now();
    // The start-up's pauses, about 2.4 s, beside what the machine held the process.
    EXPECT_LE(Ms(asked, stopped) - stalls.StalledMs(), 6000);
    EXPECT_FALSE(wired.link->IsOpen());
    wired.tx.Stop();
}

TEST(ZazizivLink, AMissingPortIsRetriedUntilItComes)
{
    // The port's path stays put while the link runs (the environment is not
    // changed under its thread); the device appears behind it later.
    const std::string path
        = (std::filesystem::temp_directory_path() / ("velka-zaziziv-" + std::to_string(getpid()))).string();
    const ScopedEnv port("VELKA_COM" + std::to_string(kLinkPort), path);
    TraceRecorder trace;
    Wired wired;
    wired.Start();
    // Said once, with the device it looks for, while it waits.
    const std::string missing = "Zaziziv serial : COM81: (" + path + ") is missing; waiting for it.";
    EXPECT_TRUE(WaitUntil([&] { return trace.count(missing) == 1; })) << ::testing::PrintToString(trace.lines());
    Sleep(1500);
    {
        ModuleEnd module(path);
        EXPECT_TRUE(module.WaitFor(0x1000, BudgetMs()));
        EXPECT_TRUE(WaitUntil([&] { return trace.count("Zaziziv serial : COM81: is there; the link goes on.") == 1; }))
            << ::testing::PrintToString(trace.lines());
        wired.Stop();
    }
    EXPECT_EQ(trace.count(missing), 1);
}

}

namespace {

TEST(ZazizivLink, WritesRacingTheCloseFailCleanly)
{
    ModuleEnd module(kLinkPort);
    Wired wired;
    std::atomic<bool> done { false };
    std::thread keys([&] {
        while (!done) {
            wired.link->SendKey(0x43);
            Sleep(1);
        }
    });
    wired.Start();
    ASSERT_TRUE(module.WaitFor(0x1001, BudgetMs()));
    // The port closes while the transmit thread keeps writing; it opens again.
    wired.link->Stop();
    Sleep(200);
    module.Clear();
    wired.link->Start();
    EXPECT_TRUE(module.WaitFor(0x1000, BudgetMs()));
    done = true;
    keys.join();
    wired.Stop();
    EXPECT_EQ(module.BadFrames(), 0);
}

}
