// One bound for all the waits of a test case, a share of ctest's time-out
// for it: a case that hangs then fails with its reason and ends what it
// started, rather than being killed by ctest without a word.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace velka::test {

// What is left of `limit` for the running case, counted from its first ask
// (ctest runs each case in a process of its own).
inline std::chrono::milliseconds CaseTimeLeft(std::chrono::seconds limit)
{
    using namespace std::chrono;
    static const ::testing::TestInfo* s_case = nullptr;
    static steady_clock::time_point s_start;
    const ::testing::TestInfo* running = ::testing::UnitTest::GetInstance()->current_test_info();
    if (running != s_case) {
        s_case = running;
        s_start = steady_clock::now();
    }
    return std::max(milliseconds(0), duration_cast<milliseconds>(s_start + limit - steady_clock::now()));
}

}
