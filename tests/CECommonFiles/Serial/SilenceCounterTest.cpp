#include "CECommonFiles/Serial/NonblockSerialCE.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Step {
    DWORD offset; // ms after Start
    bool data;
    bool tick;
    bool noData;
    int counter;
};

// One run of polls: ticks after more than 5000 ms, "no data" at the fourth
// silent tick, any poll with data resets the count.
const Step kSteps[] = {
    { 1000, false, false, false, 3 }, { 5000, false, false, false, 3 }, // exactly 5000 ms is not more than 5000
    { 5001, false, true, false, 2 }, { 10001, false, false, false, 2 }, { 10002, false, true, false, 1 },
    { 15003, false, true, false, 0 }, { 17000, true, false, false, 3 }, // data between ticks
    { 20004, false, true, false, 2 }, { 25005, false, true, false, 1 }, { 30006, false, true, false, 0 },
    { 35007, false, true, true, 3 }, // fourth silent tick
    { 40008, true, true, false, 3 }, // a tick whose poll brought data
    { 45009, false, true, false, 2 }, { 50010, false, true, false, 1 }, { 55011, false, true, false, 0 },
    { 60012, false, true, true, 3 }, // and again every fourth while the silence lasts
};

// Where the run's clock starts: near the tick's 32-bit wrap too.
struct Start {
    const char* name;
    DWORD tick;
};

class SilenceCounterRun : public ::testing::TestWithParam<Start> { };

TEST_P(SilenceCounterRun, FollowsTheTable)
{
    const DWORD start = GetParam().tick;
    CSilenceCounter counter;
    counter.Start(start);
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.offset);
        auto result = counter.Poll(start + step.offset, step.data); // wraps like GetTickCount
        EXPECT_EQ(result.tick, step.tick);
        EXPECT_EQ(result.noData, step.noData);
        EXPECT_EQ(counter.Counter(), step.counter);
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, SilenceCounterRun,
    ::testing::Values(Start { "at_0", 0 }, Start { "at_1000", 1000 }, Start { "at_0xFFFFF000", 0xFFFFF000u },
        Start { "at_0xFFFF0000", 0xFFFF0000u }, Start { "at_0xFFFFFFFF", 0xFFFFFFFFu }),
    velka::test::ParamName());

TEST(SilenceCounter, OpeningThePortRestartsTheTickNotTheCount)
{
    CSilenceCounter counter;
    counter.Start(0);
    EXPECT_TRUE(counter.Poll(6000, false).tick);
    EXPECT_EQ(counter.Counter(), 2);
    counter.PortOpened(20000);
    EXPECT_FALSE(counter.Poll(24000, false).tick);
    EXPECT_TRUE(counter.Poll(25001, false).tick);
    EXPECT_EQ(counter.Counter(), 1);
}

}
