// A push on a full queue drops exactly one entry, even while a consumer pops:
// every entry pushed is popped, still queued, or counted by a queue-full trace.
#include "CECommonFiles/Queue/CommonQueue.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

struct Entry {
    BYTE Data[4];
    int Length;
};

TEST(CmnQueueRace, EachFullPushDropsOneEntry)
{
    velka::test::TraceRecorder traces;
    CCmnQueue<Entry, EQueueFull::DropOldest> queue(4);
    constexpr int kPushes = 5000;
    std::atomic<bool> done { false };
    int popped = 0;
    int last = -1;
    bool ordered = true;
    std::thread consumer([&] {
        BYTE buffer[4];
        int length = 0;
        while (!done.load() || !queue.IsEmpty()) {
            if (!queue.Pop(buffer, length))
                continue;
            int value = 0;
            std::memcpy(&value, buffer, sizeof value);
            ordered = ordered && value > last;
            last = value;
            ++popped;
        }
    });
    for (int value = 0; value < kPushes; ++value)
        queue.Push(&value, sizeof value);
    done = true;
    consumer.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(last, kPushes - 1); // the newest is never lost
    EXPECT_EQ(popped + traces.count("Queue Full"), kPushes);
}

}
