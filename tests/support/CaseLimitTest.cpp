// The waits of a case share one budget: a case starts with all of it, a
// shorter wait keeps its own limit, and waits end by the clock.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

TEST(CaseLimit, ACaseHasABudgetOfItsOwn)
{
    const auto left = velka::test::CaseLimit(24h);
    EXPECT_LT(left, 24h); // the listener marked the case's start
    EXPECT_GT(left, 10s);
    EXPECT_EQ(velka::test::CaseLimit(5ms), 5ms);
}

TEST(CaseLimit, AWaitEndsAtItsLimitByTheClock)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(velka::test::WaitUntil([] { return false; }, 100ms, 20ms));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 100ms);
    EXPECT_LT(took, 10s);
}

}
