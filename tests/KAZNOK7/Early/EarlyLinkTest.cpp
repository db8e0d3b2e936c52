// The earlier libraries' links on a pseudo-terminal: which frames each sends
// at start-up with a good and with a refused configuration, the hello and
// refresh bytes, and the tables the configuration is checked against. Frame
// order is checked, never timing.
#include "VELKA_K7EARLY_PROFILES.h"
#include "tests/KAZNOK7/Early/EarlyLinks.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModuleEnd.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

using velka::test::Bytes;
using velka::test::FrameIds;
using velka::test::ModuleEnd;
using velka::test::TraceRecorder;

using velka::test::earlylinks::kConfig;
using velka::test::earlylinks::kHello;
using velka::test::earlylinks::kRefresh;

// Maker 4, vehicle 20, A 4, B 150: inside every table.
DeviceConfig ValidConfig() { return DeviceConfig { 0, 4, 0, 20, 4, 150 }; }
// Differs from ValidConfig() only in B, 5000 instead of 150, so a refusal can have no other cause.
DeviceConfig RefusedConfig() { return DeviceConfig { 0, 4, 0, 20, 4, 5000 }; }

// Runs one link from start to stop and returns the frames the module end received. It waits until
// the wanted number has come or the time budget is used up, so the result can be shorter than
// asked for and callers compare it with the full list.
template <class Link>
std::vector<ModuleEnd::Frame> StartUp(int port, const DeviceConfig& config, std::size_t frames)
{
    // The module end comes first, so that the port exists when the link opens it. The lock is
    // declared ahead of the link because locals are destroyed in reverse order and it has to
    // outlive the link.
    ModuleEnd module(port);
    CStoppableLock deliveryLock;
    Link link(deliveryLock);
    // Configuration and port are set before Start(), as the start-up frames depend on them.
    link.SetDeviceConfig(config);
    link.SetPort(port, 115200);
    EXPECT_TRUE(link.Start());
    auto sent = module.WaitFrames(frames, velka::test::CaseBudgetMs());
    link.Stop();
    return sent;
}

// Empty, because what differs between the libraries comes with the type parameter: the link class,
// the port and the expected frame ids.
template <class Library>
class EarlyLink : public testing::Test {
};
using Libraries = velka::test::earlylinks::EarlyLinks<testing::Types>;
// No name generator: CTest names a typed case by its type only when
// GoogleTest numbers the suite.
TYPED_TEST_SUITE(EarlyLink, Libraries);

TYPED_TEST(EarlyLink, StartUpFramesInOrder)
{
    // Created before the link starts, so that the start trace is counted too.
    TraceRecorder traces;
    const auto expected = TypeParam::Valid();
    const auto frames = StartUp<typename TypeParam::Link>(TypeParam::kPort, ValidConfig(), expected.size());
    EXPECT_EQ(FrameIds(frames, expected.size()), expected);
    // Looked up by its id, so the payload check does not depend on the place this frame has in a
    // library's start-up order.
    const auto config = std::find_if(frames.begin(), frames.end(), [](const auto& f) { return f.id() == kConfig; });
    ASSERT_NE(config, frames.end());
    // The two id bytes come first, then maker 4, vehicle 20, A 4 and B 150 of ValidConfig() in
    // that order.
    EXPECT_EQ(config->payload, (Bytes { 0x09, 0x10, 4, 0, 20, 0, 4, 150, 0 }));
    // The text is the same for each library. By now the link has been stopped and destroyed, so a
    // count of one also shows that destruction after Stop() traces no second stop.
    EXPECT_EQ(traces.count("YF Sonata serial is started."), 1);
    EXPECT_EQ(traces.count("YF Sonata serial is stopped."), 1);
}

TYPED_TEST(EarlyLink, ARefusedConfigurationIsNeverSent)
{
    TraceRecorder traces;
    const auto expected = TypeParam::Refused();
    // The offset keeps this test off the ports of the other typed tests, which use kPort itself
    // and kPort + 20.
    const auto frames = StartUp<typename TypeParam::Link>(TypeParam::kPort + 10, RefusedConfig(), expected.size());
    EXPECT_EQ(FrameIds(frames, expected.size()), expected);
    EXPECT_EQ(traces.count("Invalid configuration"), 0) << "refused without a trace";
}

// A one-byte payload has no whole id and a bad check is never delivered;
// only KAZNOK7 traces the bad frame.
TYPED_TEST(EarlyLink, DeliversWholeMessagesWithTheirLength)
{
    TraceRecorder traces;
    const int port = TypeParam::kPort + 20;
    ModuleEnd module(port);
    CStoppableLock deliveryLock;
    velka::test::MessageRecorder receiver;
    typename TypeParam::Link link(deliveryLock);
    link.SetDeviceConfig(ValidConfig());
    link.SetPort(port, 115200);
    link.SetReceiver(&receiver);
    ASSERT_TRUE(link.Start());
    // Waits for the configuration frame, so that the link is past this point of its start-up
    // before test bytes arrive.
    ASSERT_TRUE(module.WaitFor(kConfig, velka::test::CaseBudgetMs()));
    Bytes bad = velka::test::FrameMessage(0x2001, { 1, 2, 3 });
    // The check was computed over the untouched bytes. Changing one bit afterwards makes it wrong
    // while the frame keeps its length.
    bad[2] ^= 0x01;
    Bytes wire = velka::test::Encoded({ 0x31 });
    // The two frames to be dropped go ahead of the two good ones, all in a single write. The link
    // has to find the frame boundaries itself and recover after each bad frame.
    for (const Bytes& frame :
        { bad, velka::test::FrameMessage(0x2003, { 7, 8, 9 }), velka::test::FrameMessage(0x2016, {}) })
        wire.insert(wire.end(), frame.begin(), frame.end());
    ASSERT_TRUE(module.SendRaw(wire));
    // Waits at most 1000 times 10 ms, about ten seconds, and ends as soon as both good messages
    // are in.
    for (int i = 0; i < 1000 && receiver.Count() < 2; ++i)
        Sleep(10);
    // Stopped before the messages are read, so the count of exactly two is final.
    link.Stop();
    std::lock_guard lock(receiver.mutex);
    ASSERT_EQ(receiver.messages.size(), 2u);
    EXPECT_EQ(receiver.messages[0].first, 0x2003);
    EXPECT_EQ(receiver.messages[0].second, (Bytes { 7, 8, 9 }));
    EXPECT_EQ(receiver.messages[1].first, 0x2016);
    EXPECT_TRUE(receiver.messages[1].second.empty());
    EXPECT_EQ(
        traces.count("RX_RECEIVED_INVALID_CRC"), (std::is_same_v<TypeParam, velka::test::earlylinks::K7> ? 1 : 0));
}

TEST(EarlyLinkBytes, HelloAndRefreshOnTheWire)
{
    ModuleEnd module(79);
    CStoppableLock deliveryLock;
    early::CK7Serial link(deliveryLock);
    // With a refused configuration no configuration frame is sent, so the refresh directly follows
    // the two hellos.
    link.SetDeviceConfig(RefusedConfig());
    link.SetPort(79, 115200);
    ASSERT_TRUE(link.Start());
    ASSERT_TRUE(module.WaitFor(kRefresh, velka::test::CaseBudgetMs()));
    link.Stop();
    const Bytes raw = module.Raw();
    // Each of these frames is five bytes long and ends in 0x7E. The first hello is therefore bytes
    // 0 to 4, and the refresh, as the third frame, bytes 10 to 14.
    const Bytes hello { 0x00, 0x10, 0xC6, 0x1F, 0x7E };
    const Bytes refresh { 0x03, 0x10, 0xAE, 0x35, 0x7E };
    ASSERT_GE(raw.size(), 15u);
    EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 5), hello);
    EXPECT_EQ(Bytes(raw.begin() + 10, raw.begin() + 15), refresh) << "hello, hello, refresh";
}

TEST(EarlyLinkTables, EachLibraryChecksAgainstItsOwnRows)
{
    // One configuration and the verdict expected from each of the two profiles.
    struct Case {
        const char* what;
        DeviceConfig config;
        bool hg;
        bool k7;
    };
    // Each row after the first changes a single value of ValidConfig(), so a wrong verdict points
    // to one table. Maker 13 and vehicles 25 and 26 are known to K7 only; one step further, 14 and
    // 27, both profiles refuse.
    const Case cases[] = {
        { "inside every table", ValidConfig(), true, true },
        { "maker 13", DeviceConfig { 0, 13, 0, 20, 4, 150 }, false, true },
        { "vehicle 25", DeviceConfig { 0, 4, 0, 25, 4, 150 }, false, true },
        { "vehicle 26", DeviceConfig { 0, 4, 0, 26, 4, 150 }, false, true },
        { "maker 14", DeviceConfig { 0, 14, 0, 20, 4, 150 }, false, false },
        { "vehicle 27", DeviceConfig { 0, 4, 0, 27, 4, 150 }, false, false },
        { "ParamA 65", DeviceConfig { 0, 4, 0, 20, 65, 150 }, false, false },
        { "ParamB 0", DeviceConfig { 0, 4, 0, 20, 4, 0 }, false, false },
        { "ParamB 5000", RefusedConfig(), false, false },
    };
    for (const Case& c : cases) {
        // The result is compared with FALSE because any nonzero value counts as accepted.
        EXPECT_EQ(IsValidDeviceConfig(&c.config, early::kProfileHGGRD) != FALSE, c.hg) << c.what;
        EXPECT_EQ(IsValidDeviceConfig(&c.config, early::kProfileK7) != FALSE, c.k7) << c.what;
    }
    EXPECT_EQ(std::u16string(GetVehicleTypeName(2, early::kProfileHGGRD)), u"라세티프리미어");
    EXPECT_EQ(std::u16string(GetVehicleTypeName(2, early::kProfileK7)), u"라세티프리미어");
    // The two tables spell vehicle 22 differently, in the first syllable. Both spellings are
    // expected, so the tables cannot be merged into one.
    EXPECT_EQ(std::u16string(GetVehicleTypeName(22, early::kProfileHGGRD)), u"액센트");
    EXPECT_EQ(std::u16string(GetVehicleTypeName(22, early::kProfileK7)), u"엑센트");
    // A number without a row yields the text N/A, not null. Vehicle 25 and maker 13 are also the
    // values this profile refuses above.
    EXPECT_EQ(std::u16string(GetVehicleTypeName(25, early::kProfileHGGRD)), u"N/A");
    EXPECT_EQ(std::u16string(GetVehicleTypeName(26, early::kProfileK7)), u"모닝");
    EXPECT_EQ(std::u16string(GetNaviMakerName(13, early::kProfileK7)), u"모바일 어플라이언스");
    EXPECT_EQ(std::u16string(GetNaviMakerName(13, early::kProfileHGGRD)), u"N/A");
}

}
