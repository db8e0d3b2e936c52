// The waits of a case share one budget: a case starts with all of it, a
// shorter wait keeps its own limit, and waits end by the clock.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(CaseLimit, ACaseHasABudgetOfItsOwn)
{
    const auto left = velka::test::CaseLimit(24h);
    EXPECT_LT(left, 24h); // the listener marked the case's start
    EXPECT_GT(left, 10s);
    EXPECT_EQ(velka::test::CaseLimit(5ms), 5ms);
    EXPECT_LE(velka::test::CaseBudgetLeft(), left);
    EXPECT_GT(velka::test::CaseBudgetLeft(), 10s);
}

TEST(CaseLimit, AWaitEndsAtItsLimitByTheClock)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(velka::test::WaitUntil([] { return false; }, 100ms, 20ms));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 100ms);
    EXPECT_LT(took, 10s);
}

// Each wait of the test support, given a condition and a limit.
struct Wait {
    const char* name;
    bool (*wait)(const std::function<bool()>& condition, std::chrono::milliseconds limit);
};

void PrintTo(const Wait& w, std::ostream* out) { *out << w.name; }

class CaseWait : public ::testing::TestWithParam<Wait> { };

// A condition slower than the wait's whole limit: by the clock the wait asks
// it once or twice; one that counted its steps instead would ask it once a
// step and take that long each time. The third answer is yes, so such a
// wait ends soon all the same, and says it was met.
TEST_P(CaseWait, ASlowConditionEndsItAtItsLimitByTheClock)
{
    int asked = 0;
    const bool met = GetParam().wait(
        [&] {
            std::this_thread::sleep_for(300ms);
            return ++asked >= 3;
        },
        200ms);
    EXPECT_FALSE(met);
    EXPECT_LE(asked, 2);
}

// Once the case's budget is spent a wait gets the grace at most, whatever its
// own limit: a condition met only long after the grace finds it ended.
TEST_P(CaseWait, ASpentBudgetLeavesItTheGraceAtMost)
{
    const auto budget = velka::test::SetCaseBudget(0s);
    EXPECT_EQ(velka::test::CaseLimit(1h), 2s);
    EXPECT_EQ(velka::test::CaseBudgetLeft(), 2s);
    const auto start = std::chrono::steady_clock::now();
    const bool met = GetParam().wait([&] { return std::chrono::steady_clock::now() - start >= 20s; }, 60s);
    velka::test::SetCaseBudget(budget);
    EXPECT_FALSE(met);
}

INSTANTIATE_TEST_SUITE_P(CaseLimit, CaseWait,
    ::testing::Values(Wait { "Polling",
                          [](const std::function<bool()>& condition, std::chrono::milliseconds limit) {
                              return velka::test::WaitUntil(condition, limit);
                          } },
        Wait { "UnderAMutex",
            [](const std::function<bool()>& condition, std::chrono::milliseconds limit) {
                std::mutex mutex;
                return velka::test::WaitUntil(mutex, condition, static_cast<int>(limit.count()));
            } }),
    velka::test::ParamName());

}
