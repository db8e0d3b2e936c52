// The K5 link against a test receiver on a pseudo-terminal: the start-up of
// each kind on its timeline (never early; at most 250 ms late in one of three
// runs), the audio variation, the bad-frame trace where built, and
// KAZNOCNV's reopen.
#include "KAZNOK5/Main/LCTDisplayDB.h"
#include "KAZNOK5/Main/LCTSerial.h"
#include "tests/support/ModuleEnd.h"
#include "tests/support/StallProbe.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using velka::test::Bytes;
using velka::test::ModuleEnd;
using velka::test::TraceRecorder;

struct Expected {
    WORD id;
    int atMs;
};

constexpr int kLateMs = 250;
// GetTickCount counts whole milliseconds: a wait of n ticks may be n - 1 ms.
constexpr int kTickMs = 1;
// Past kLateMs and the machine's stalls (StallProbe) a run is late; a late
// run is run again, and a link that is late every time fails.
constexpr int kRuns = 3;

// Maker 4, vehicle 20, A 4, B 150: inside every K5 table.
DeviceConfig ValidConfig() { return DeviceConfig { 0, 4, 0, 20, 4, 150 }; }

// One run: wrong and early frames fail here; the late ones are returned.
template <class Profile>
std::string TimelineRun(
    int port, const DeviceConfig& config, const std::vector<Expected>& expected, const k5::AudioVariation* variation)
{
    ModuleEnd module(port);
    CLCTSerial<Profile> link;
    link.SetDeviceConfig(config);
    link.SetPort(port, 115200);
    if (variation)
        link.SetAudioVariation(*variation);
    velka::test::StallProbe stalls;
    const auto started = velka::test::Clock::now();
    if (!link.Start()) {
        ADD_FAILURE() << "the link did not start";
        return {};
    }
    // However late: lateness is judged below, a frame that never comes here.
    const auto frames = module.WaitFrames(expected.size(), velka::test::CaseBudgetMs());
    link.Stop();
    const int allowedMs = kLateMs + stalls.StalledMs();
    if (frames.size() < expected.size()) {
        ADD_FAILURE() << frames.size() << " frames of " << expected.size();
        return {};
    }
    // A frame is stamped when read, after it left: never before its time
    // from the start. Lateness counts from the first frame when the script
    // begins with one (the port opens a little after the start).
    const auto opened = expected.front().atMs == 0 ? frames.front().time : started;
    std::string late;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        using std::chrono::duration_cast;
        using std::chrono::milliseconds;
        const auto sinceStart = duration_cast<milliseconds>(frames[i].time - started).count();
        const auto at = duration_cast<milliseconds>(frames[i].time - opened).count();
        EXPECT_EQ(frames[i].id(), expected[i].id) << "frame " << i;
        EXPECT_GE(sinceStart, expected[i].atMs - kTickMs) << "frame " << i << " early";
        if (at > expected[i].atMs + allowedMs)
            late += "frame " + std::to_string(i) + " at " + std::to_string(at) + " ms; ";
    }
    return late;
}

template <class Profile>
void ExpectTimeline(int port, const DeviceConfig& config, const std::vector<Expected>& expected,
    const k5::AudioVariation* variation = nullptr)
{
    std::string late;
    for (int run = 0; run < kRuns; ++run) {
        late = TimelineRun<Profile>(port, config, expected, variation);
        if (late.empty() || ::testing::Test::HasFailure())
            break;
    }
    EXPECT_EQ(late, "") << Profile::kLibraryName << ": more than " << kLateMs << " ms late in " << kRuns << " runs";
}

// Zero frames and a burst at the opening, four (burst, refresh) from `wait`
// 100 ms apart, the keep-alive burst at max(3000, wait + 400).
std::vector<Expected> PairsTimeline(int wait, bool hello, bool config = true)
{
    std::vector<Expected> out { { 0x0000, 0 }, { 0x0000, 0 }, { 0x0000, 0 } };
    auto burst = [&](int at) {
        if (hello)
            out.push_back({ 0x1000, at });
        if (config)
            out.push_back({ 0x1009, at });
    };
    burst(0);
    for (int pair = 0; pair < 4; ++pair) {
        burst(wait + 100 * pair);
        out.push_back({ 0x1003, wait + 100 * pair });
    }
    burst(std::max(3000, wait + 400));
    return out;
}

TEST(K5Link, HelloAfterOneSecond) { ExpectTimeline<KAZNOALPProfile>(150, ValidConfig(), PairsTimeline(1000, true)); }

TEST(K5Link, HelloAfterThreeSeconds) { ExpectTimeline<KAZNOK5Profile>(151, ValidConfig(), PairsTimeline(3000, true)); }

TEST(K5Link, ConfigurationOnly) { ExpectTimeline<KAZNOMORProfile>(152, ValidConfig(), PairsTimeline(3000, false)); }

TEST(K5Link, SorentoWaitsTwoSeconds)
{
    ExpectTimeline<KAZNOSORProfile>(153, ValidConfig(), PairsTimeline(2000, false));
}

TEST(K5Link, InvalidConfigurationNeverSent)
{
    DeviceConfig config = ValidConfig();
    config.MakerIndex = 19; // KAZNOK5 has 19 makers
    ExpectTimeline<KAZNOK5Profile>(154, config, PairsTimeline(3000, true, false));
}

std::vector<Expected> ThreadTimeline(bool variation)
{
    std::vector<Expected> out;
    for (int pair = 0; pair < 4; ++pair) {
        out.push_back({ 0x1009, 200 + 100 * pair });
        if (variation)
            out.push_back({ 0x100A, 200 + 100 * pair });
        out.push_back({ 0x1003, 200 + 100 * pair });
    }
    out.push_back({ 0x1009, 3000 });
    if (variation)
        out.push_back({ 0x100A, 3000 });
    return out;
}

TEST(K5Link, StartupThreadWithTheAudioVariation)
{
    const k5::AudioVariation variation { 0x100A, 5 };
    ExpectTimeline<KAZNOK7LProfile>(155, ValidConfig(), ThreadTimeline(true), &variation);
}

TEST(K5Link, StartupThreadWithoutVariation)
{
    ExpectTimeline<KAZNOK7LProfile>(156, ValidConfig(), ThreadTimeline(false));
    ExpectTimeline<KAZNOI40Profile>(157, ValidConfig(), ThreadTimeline(false));
}

TEST(K5Link, VariationBytesOnTheWire)
{
    ModuleEnd module(158);
    CLCTSerial<KAZNOK7LProfile> link;
    link.SetDeviceConfig(ValidConfig());
    link.SetPort(158, 115200);
    link.SetAudioVariation({ 0x100A, 5 });
    ASSERT_TRUE(link.Start());
    ASSERT_TRUE(module.WaitFor(0x100A, velka::test::CaseBudgetMs()));
    link.Stop();
    for (const auto& frame : module.Frames()) {
        if (frame.id() == 0x100A) {
            EXPECT_EQ(frame.payload, (Bytes { 0x0A, 0x10, 0x05 }));
        }
    }
}

template <class Profile>
int BadFrameTraces(int port)
{
    TraceRecorder traces;
    ModuleEnd module(port);
    CLCTSerial<Profile> link;
    link.SetDeviceConfig(ValidConfig());
    link.SetPort(port, 115200);
    EXPECT_TRUE(link.Start());
    EXPECT_TRUE(module.WaitFor(0x1009, velka::test::CaseBudgetMs()));
    module.SendRaw({ 0x7E, 0x7E }); // an empty frame fails its check
    Bytes oversize(6200, 0x11); // no flag within the codec's buffer
    module.SendRaw(oversize);
    module.SendRaw({ 0x7E });
    for (int i = 0; i < 500 && traces.count("Invalid packet.") == 0; ++i)
        Sleep(10);
    link.Stop();
    EXPECT_EQ(traces.count("Invalid packet."), 1);
    return traces.count("Invalid CRC. [0, 1 (0.000000 %)]");
}

TEST(K5Link, BadFrameTraceOnlyWhereBuilt)
{
    EXPECT_EQ(BadFrameTraces<KAZNOMDAVTProfile>(159), 1);
    EXPECT_EQ(BadFrameTraces<KAZNOK5Profile>(160), 0);
}

TEST(K5Link, ReceiverGetsMessagesAndAStaleHalfFrameIsForgotten)
{
    struct Receiver : IK7MessageReceiver {
        std::mutex mutex;
        std::vector<WORD> ids;
        int OnMessage(WORD id, const BYTE*, int) override
        {
            std::lock_guard lock(mutex);
            ids.push_back(id);
            return 1;
        }
    } receiver;
    CLCTSerial<KAZNOK5Profile> link;
    link.SetReceiver(&receiver);
    // Half a frame and a pending escape, as if the port went away there.
    const BYTE half[] = { 0x01, 0x20, 0x7D };
    link.PutReceived(half, sizeof half);
    link.ResetRx();
    const Bytes frame = velka::test::FrameMessage(0x2003, { 1, 2, 3, 4, 5 });
    link.PutReceived(frame.data(), static_cast<int>(frame.size()));
    const Bytes single = velka::test::FrameMessage(0x20, {});
    link.PutReceived(single.data() + 1, static_cast<int>(single.size()) - 1); // one payload byte
    std::lock_guard lock(receiver.mutex);
    EXPECT_EQ(receiver.ids, std::vector<WORD> { 0x2003 });
}

// A burst of dropped screens and then silence: the count that the drop trace
// held back is written at a keep-alive once its second is over, though no
// segment follows to bring it.
TEST(K5Link, DropsHeldBackAreCountedAtAKeepAliveWithoutAnotherSegment)
{
    TraceRecorder traces;
    ModuleEnd module(163);
    CLCTDisplayDB<KAZNOK5Profile> decoder; // on the library's assembly, as a library's is
    CLCTSerial<KAZNOK5Profile> link;
    link.SetDeviceConfig(ValidConfig());
    link.SetPort(163, 115200);
    link.SetReceiver(&decoder);
    link.SetKeepAliveMs(200); // keep-alives soon after the drops' second
    ASSERT_TRUE(link.Start());
    ASSERT_TRUE(module.WaitFor(0x1003, velka::test::CaseBudgetMs()));
    Bytes burst;
    for (int screen = 0; screen < 20; ++screen) {
        for (BYTE index : { 0, 2 }) { // segment 2 while 1 is expected: dropped
            const Bytes segment = velka::test::FrameMessage(0x6000, { 0, 2, 0, 8, 0, index, 'A', 'A' });
            burst.insert(burst.end(), segment.begin(), segment.end());
        }
    }
    ASSERT_TRUE(module.SendRaw(burst));
    EXPECT_TRUE(velka::test::WaitUntil([&] { return traces.count("more dropped screens were not traced") > 0; }));
    link.Stop();
    link.SetReceiver(nullptr);
    EXPECT_EQ(traces.count("Screen dropped"), 5);
    EXPECT_EQ(traces.count("SB_LCT_DB : 15 more dropped screens were not traced."), 1);
}

// KAZNOCNV closes and reopens a port that stayed silent for four keep-alive
// points; a module that talks keeps it open.
struct CarnivalLink {
    ModuleEnd module;
    CLCTSerial<KAZNOCNVProfile> link;
    explicit CarnivalLink(int port)
        : module(port)
    {
        link.SetDeviceConfig(ValidConfig());
        link.SetPort(port, 115200);
        EXPECT_TRUE(link.Start());
    }
};

TEST(K5Link, SilentModuleReopenedAtTheFourthKeepAlive)
{
    CarnivalLink carnival(161);
    auto& module = carnival.module;
    auto& link = carnival.link;
    // 3 zero, 5 bursts of the start-up (with 4 refreshes), 3 keep-alives,
    // then 3 zero frames of the new opening.
    const auto frames = module.WaitFrames(18, velka::test::CaseBudgetMs());
    link.Stop();
    std::vector<WORD> ids;
    for (const auto& frame : frames)
        ids.push_back(frame.id());
    const std::vector<WORD> expected { 0, 0, 0, 0x1009, 0x1009, 0x1003, 0x1009, 0x1003, 0x1009, 0x1003, 0x1009, 0x1003,
        0x1009, 0x1009, 0x1009, 0, 0, 0 };
    ASSERT_GE(ids.size(), expected.size());
    EXPECT_EQ(std::vector<WORD>(ids.begin(), ids.begin() + static_cast<long>(expected.size())), expected);
}

TEST(K5Link, TalkingModuleKeepsThePortOpen)
{
    CarnivalLink carnival(162);
    auto& module = carnival.module;
    auto& link = carnival.link;
    ASSERT_TRUE(module.WaitFor(0x1003, velka::test::CaseBudgetMs()));
    for (int second = 0; second < 15; ++second) {
        module.Send(0x2001, { 10, 0, 0, 0, 0, 0, 0, 0 });
        Sleep(1000);
    }
    link.Stop();
    int zero = 0;
    for (const auto& frame : module.Frames())
        zero += frame.id() == 0 ? 1 : 0;
    EXPECT_EQ(zero, 3);
}

}
