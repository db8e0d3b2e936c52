// The module link with a profile of the K5 kind: hello before the
// configuration, zero frames and the whole script on the serial thread, the
// frame counters' trace, delivery with the length, and the reopen of a
// silent port. Frame order is checked, never timing.
#include "CECommonFiles/Serial/ModuleLink.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModuleEnd.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using velka::test::Bytes;
using velka::test::FrameIds;
using velka::test::ModuleEnd;
using velka::test::TraceRecorder;

constexpr BYTE kHelloBytes[] = { 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x96, 0x00 };

struct K5KindProfile : LinkProfileDefaults {
    static constexpr const char* kStartedTrace = "K5 Serial is started.\r\n";
    static constexpr const char* kStoppedTrace = "K5 Serial is stopped.\r\n";
    static constexpr const char* kBadFrameTrace = "Invalid CRC. [%d, %d (%f %%)]\r\n";
    static constexpr bool kCountFrames = true;
    static constexpr const char* kOverflowTrace = "Invalid packet.\r\n";
    static constexpr SerialRevision kPortRevision { EOpenRevision::QueueSize };
    static constexpr DWORD kQueueSize = 16384;
    static constexpr int kCodecCapacity = 6144;
    static constexpr int kReadChunk = 1024;
    static constexpr DWORD kKeepAliveMs = 200; // short, so the reopen comes soon
    static constexpr int kReopenAfterSilentKeepAlives = 3;
    static constexpr std::span<const BYTE> kHello { kHelloBytes };
    static constexpr auto kStartupScript = BurstThenPairs<4, true, true>(50, 10);
};
using Link = CModuleLink<K5KindProfile>;

// The K7 kind, with a short script on the start-up thread.
struct K7KindProfile : LinkProfileDefaults {
    static constexpr bool kStartupOnThread = true;
    static constexpr auto kStartupScript = BurstThenPairs<1>(10, 10);
};

// Maker 4, vehicle 20, A 4, B 150: inside every table.
DeviceConfig ValidConfig() { return DeviceConfig { 0, 4, 0, 20, 4, 150 }; }

// Polls until `done` holds, as long as the case's budget lasts.
template <class Done>
void WaitUntil(Done&& done)
{
    velka::test::WaitUntil(done, velka::test::CaseBudgetLeft(), std::chrono::milliseconds(10));
}

TEST(ModuleLink, ScriptOfTheK7Kind)
{
    const auto script = BurstThenPairs<2>(1000, 100);
    const std::vector<std::pair<ELinkStep, DWORD>> expected { { ELinkStep::Config, 0 }, { ELinkStep::At, 1000 },
        { ELinkStep::Config, 0 }, { ELinkStep::Poll, 0 }, { ELinkStep::At, 1100 }, { ELinkStep::Config, 0 },
        { ELinkStep::Poll, 0 } };
    ASSERT_EQ(script.size(), expected.size());
    for (std::size_t i = 0; i < script.size(); ++i) {
        EXPECT_EQ(script[i].kind, expected[i].first) << i;
        EXPECT_EQ(script[i].atMs, expected[i].second) << i;
    }
}

TEST(ModuleLink, HelloBeforeEachConfigurationAndZeroFramesFirst)
{
    TraceRecorder traces;
    ModuleEnd module(61);
    Link link(kProfileK72013);
    link.SetDeviceConfig(ValidConfig());
    link.SetPort(61, 115200);
    ASSERT_TRUE(link.Start());
    const auto frames = module.WaitFrames(17, velka::test::CaseBudgetMs());
    link.Stop();
    const std::vector<WORD> expected { 0x0000, 0x0000, 0x0000, 0x1000, 0x1009, 0x1000, 0x1009, 0x1003, 0x1000, 0x1009,
        0x1003, 0x1000, 0x1009, 0x1003, 0x1000, 0x1009, 0x1003 };
    EXPECT_EQ(FrameIds(frames, expected.size()), expected);
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(frames[3].payload, Bytes(std::begin(kHelloBytes), std::end(kHelloBytes)));
    EXPECT_EQ(frames[0].payload, Bytes(4, 0));
    EXPECT_EQ(traces.count("K5 Serial is started."), 1);
    EXPECT_EQ(traces.count("K5 Serial is stopped."), 1);
}

TEST(ModuleLink, DeliversWithTheLengthAndCountsBadFrames)
{
    TraceRecorder traces;
    ModuleEnd module(62);
    velka::test::MessageRecorder receiver;
    Link link(kProfileK72013);
    link.SetDeviceConfig(ValidConfig());
    link.SetPort(62, 115200);
    link.SetReceiver(&receiver);
    ASSERT_TRUE(link.Start());
    ASSERT_TRUE(module.WaitFor(0x1003, velka::test::CaseBudgetMs()));
    Bytes bad = velka::test::FrameMessage(0x2001, { 1, 2, 3 });
    bad[2] ^= 0x01;
    Bytes wire = velka::test::FrameMessage(0x2003, { 1, 2, 3, 4, 5 });
    wire.insert(wire.end(), bad.begin(), bad.end());
    const Bytes idOnly = velka::test::FrameMessage(0x2016, {});
    wire.insert(wire.end(), idOnly.begin(), idOnly.end());
    ASSERT_TRUE(module.SendRaw(wire));
    WaitUntil([&] {
        std::lock_guard lock(receiver.mutex);
        return receiver.messages.size() >= 2 && traces.count("Invalid CRC.") > 0;
    });
    link.Stop();
    std::lock_guard lock(receiver.mutex);
    ASSERT_EQ(receiver.messages.size(), 2u);
    EXPECT_EQ(receiver.messages[0].first, 0x2003);
    EXPECT_EQ(receiver.messages[0].second, (Bytes { 1, 2, 3, 4, 5 }));
    EXPECT_EQ(receiver.messages[1].first, 0x2016);
    EXPECT_TRUE(receiver.messages[1].second.empty());
    EXPECT_EQ(traces.count("Invalid CRC. [1, 1 (100.000000 %)]"), 1);
}

TEST(ModuleLink, ASilentModuleIsOpenedAgainWithTheWholeScript)
{
    ModuleEnd module(63);
    Link link(kProfileK72013);
    link.SetDeviceConfig(ValidConfig());
    link.SetPort(63, 115200);
    ASSERT_TRUE(link.Start());
    // Three keep-alive bursts go out; the fourth silent point reopens.
    std::vector<ModuleEnd::Frame> frames;
    WaitUntil([&] {
        frames = module.Frames();
        return std::count_if(frames.begin(), frames.end(), [](const auto& f) { return f.id() == 0x0000; }) >= 6;
    });
    link.Stop();
    const auto zero = std::find_if(frames.begin() + 3, frames.end(), [](const auto& f) { return f.id() == 0x0000; });
    ASSERT_NE(zero, frames.end());
    const auto between = static_cast<std::size_t>(zero - frames.begin());
    EXPECT_EQ(between, 17u + 3 * 2) << "three keep-alive bursts of hello and configuration";
}

// While another object's thread holds the delivery lock (inside a slow host
// entry), the link sleeps until it is let go and then delivers; a stop ends
// that wait.
TEST(ModuleLink, ADeliveryWaitingForTheLockSleepsUntilItIsFree)
{
    ModuleEnd module(65);
    velka::test::MessageRecorder receiver;
    CStoppableLock delivery;
    CModuleLink<K7KindProfile> link(kProfileK72013, &delivery);
    link.SetDeviceConfig(ValidConfig());
    link.SetPort(65, 115200);
    link.SetReceiver(&receiver);
    ASSERT_TRUE(link.Start());
    ASSERT_TRUE(module.WaitFor(0x1003, velka::test::CaseBudgetMs()));
    auto received = [&] {
        std::lock_guard lock(receiver.mutex);
        return receiver.messages.size();
    };
    delivery.lock();
    ASSERT_TRUE(module.Send(0x2003, { 1, 2, 3, 4, 5 }));
    Sleep(100); // the frame is read, and the link waits for the lock
    const long before = velka::test::ThreadSleeps(link.GetThreadId());
    Sleep(300); // a link that tried the lock every millisecond would sleep hundreds of times
    EXPECT_LE(velka::test::ThreadSleeps(link.GetThreadId()) - before, 2);
    EXPECT_EQ(received(), 0u);
    delivery.unlock();
    WaitUntil([&] { return received() == 1; });
    EXPECT_EQ(received(), 1u);

    delivery.lock();
    ASSERT_TRUE(module.Send(0x2003, { 6, 7, 8, 9, 10 }));
    Sleep(100);
    link.Stop(); // returns though the lock is still held
    delivery.unlock();
    EXPECT_EQ(received(), 1u);
}

TEST(ModuleLink, APortThatGoesAwayIsTracedOnceAndOpenedAgainWithTheScript)
{
    TraceRecorder traces;
    // "COM64:" keeps its path; the device behind it goes and comes back.
    const std::string path
        = (std::filesystem::temp_directory_path() / ("velka-com64-" + std::to_string(getpid()))).string();
    const velka::test::ScopedEnv port("VELKA_COM64", path);
    CModuleLink<K7KindProfile> link(kProfileK72013);
    link.SetDeviceConfig(ValidConfig());
    link.SetPort(64, 115200);
    auto module = std::make_unique<ModuleEnd>(path);
    ASSERT_TRUE(link.Start());
    ASSERT_TRUE(module->WaitFor(0x1003, velka::test::CaseBudgetMs()));
    module.reset(); // the line hangs up and the path goes
    Sleep(2500); // away for a few of the link's retries
    module = std::make_unique<ModuleEnd>(path);
    EXPECT_TRUE(module->WaitFor(0x1003, velka::test::CaseBudgetMs()));
    link.Stop();
    const std::vector<WORD> script { 0x1009, 0x1009, 0x1003 };
    EXPECT_EQ(FrameIds(module->Frames(), script.size()), script);
    EXPECT_EQ(traces.count("The port is gone"), 1);
}

}
