// The start-up timeline on the wire: never early, at most 250 ms late. Run
// alone (it times things).
#include "tests/KAZNOK7/Bridge/BridgeHost.h"
#include "tests/KAZNOK7/Bridge/BridgeTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using namespace velka::test;

constexpr int kPort = 4;

using Library = LibraryFixture;

INSTANTIATE_TEST_SUITE_P(Bridge, Library, ::testing::Values("KAZNOK72013", "KAZNOHGGRD2013"));

TEST_P(Library, StartupTimelineAndKeepAlive)
{
    ModuleEnd module(kPort);
    const DeviceConfig config = HostConfig(57); // inside both tables
    const int id = Create();
    const auto start = Clock::now();
    ASSERT_EQ(api.Init(id, kPort, 115200, &config), KAZNOK7_OK);

    struct Expected {
        int ms;
        WORD id;
    } timeline[] = {
        { 200, 0x1009 },
        { 1200, 0x1009 },
        { 1200, 0x1003 },
        { 1300, 0x1009 },
        { 1300, 0x1003 },
        { 1400, 0x1009 },
        { 1400, 0x1003 },
        { 1500, 0x1009 },
        { 1500, 0x1003 },
        { 5000, 0x1009 },
        { 10000, 0x1009 },
    };
    constexpr int kLateMs = 250;
    const auto frames = module.WaitFrames(std::size(timeline), 10000 + 2000);
    EXPECT_EQ(api.Remove(id), KAZNOK7_OK);
    ASSERT_GE(frames.size(), std::size(timeline));
    for (std::size_t i = 0; i < std::size(timeline); ++i) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(frames[i].time - start).count();
        EXPECT_EQ(frames[i].id(), timeline[i].id) << "frame " << i;
        EXPECT_GE(ms, timeline[i].ms) << "frame " << i << " early";
        EXPECT_LE(ms, timeline[i].ms + kLateMs) << "frame " << i << " late";
    }
}

}
