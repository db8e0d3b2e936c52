// The start-up timeline on the wire: never early (to the tick); at most 250 ms late in one
// of three runs. Run alone (it times things).
#include "tests/KAZNOK7/Bridge/BridgeHost.h"
#include "tests/KAZNOK7/Bridge/BridgeLibraries.h"
#include "tests/KAZNOK7/Bridge/BridgeTestSupport.h"
#include "tests/support/StallProbe.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

using namespace velka::test;

using Library = LibraryFixture;

INSTANTIATE_TEST_SUITE_P(Bridge, Library, ::testing::ValuesIn(velka::test::kBridgeLibraries), velka::test::ParamName());

struct Expected {
    int ms;
    WORD id;
};
constexpr Expected kTimeline[] = {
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
// The link keeps its times in GetTickCount's whole milliseconds: a frame due
// at tick T leaves up to a millisecond before T on the test's finer clock.
constexpr int kTickMs = 1;
// Past kLateMs and the machine's stalls (StallProbe) a run is late; a late
// run is run again, and a link that is late every time fails.
constexpr int kRuns = 3;

TEST_P(Library, StartupTimelineAndKeepAlive)
{
    std::string late;
    for (int run = 0; run < kRuns; ++run) {
        ModuleEnd module(kBridgePort);
        const DeviceConfig config = HostConfig(57); // inside both tables
        const int id = Create();
        velka::test::StallProbe stalls;
        const auto start = Clock::now();
        ASSERT_EQ(api.Init(id, kBridgePort, 115200, &config), KAZNOK7_OK);
        // However late: lateness is judged below, a frame that never comes here.
        const auto frames = module.WaitFrames(std::size(kTimeline), velka::test::CaseBudgetMs());
        EXPECT_EQ(api.Remove(id), KAZNOK7_OK);
        const int allowedMs = kLateMs + stalls.StalledMs();
        ASSERT_GE(frames.size(), std::size(kTimeline));
        late.clear();
        for (std::size_t i = 0; i < std::size(kTimeline); ++i) {
            // Stamped when read, after it left: never before its time.
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(frames[i].time - start).count();
            EXPECT_EQ(frames[i].id(), kTimeline[i].id) << "frame " << i;
            EXPECT_GE(ms, kTimeline[i].ms - kTickMs) << "frame " << i << " early";
            if (ms > kTimeline[i].ms + allowedMs)
                late += "frame " + std::to_string(i) + " at " + std::to_string(ms) + " ms; ";
        }
        if (late.empty() || HasFailure())
            break;
    }
    EXPECT_EQ(late, "") << "more than " << kLateMs << " ms late in " << kRuns << " runs";
}

}
