// The ring queue: full, empty and wrap under both full-queue rules, the
// longest entry kept, and a queue without entries.
#include "CECommonFiles/Queue/CommonQueue.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using velka::test::TraceRecorder;

struct Request {
    BYTE Data[4];
    int Length;
};
// An entry with more storage than the queue may fill: kLongestKept cuts what is kept to 10 of the
// 12 bytes.
struct Key {
    BYTE Data[12];
    int Length;
    static constexpr int kLongestKept = 10;
};
using DropQueue = CCmnQueue<Request, EQueueFull::DropOldest>;
using RefuseQueue = CCmnQueue<Request, EQueueFull::Refuse>;

template <class Queue>
BOOL PushValue(Queue& queue, BYTE value)
{
    return queue.Push(&value, 1);
}

// Pops until the queue is empty and returns the values in order. An entry whose length is not 1
// goes in as a negated length, so a wrong length shows up in the comparison. The failing last Pop
// must set the length to 0.
template <class Queue>
std::vector<int> Drain(Queue& queue)
{
    std::vector<int> values;
    BYTE buffer[Queue::kLongestKept] {};
    int length = -1;
    while (queue.Pop(buffer, length))
        values.push_back(length == 1 ? buffer[0] : -length);
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(queue.IsEmpty());
    return values;
}

TEST(CmnQueue, CapacityTwoKeepsTheNewestWithOneTrace)
{
    TraceRecorder traces;
    // One slot of the ring stays free, so capacity 2 holds one entry. Pushing 'B' would move the
    // rear from 1 to 0, where the front is; 'A' is dropped and the push still succeeds.
    DropQueue queue(2);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_TRUE(PushValue(queue, 'A'));
    EXPECT_FALSE(queue.IsEmpty());
    EXPECT_TRUE(PushValue(queue, 'B'));
    EXPECT_EQ(traces.count("CMN_Q : Queue Full. Front & Tmp Rear [0] Rear [1]"), 1);
    EXPECT_EQ(Drain(queue), (std::vector<int> { 'B' }));
}

TEST(CmnQueue, DropOldestAndRefuseOnAFullQueueOfFour)
{
    TraceRecorder traces;
    DropQueue drop(4);
    RefuseQueue refuse(4);
    for (BYTE value = 1; value <= 4; ++value) {
        EXPECT_TRUE(PushValue(drop, value));
        // The fourth push finds three entries in four slots and is refused. The unary plus prints
        // the byte as a number.
        EXPECT_EQ(PushValue(refuse, value), value < 4 ? TRUE : FALSE) << +value;
    }
    // One trace comes from each queue: the refusal is reported as the drop is.
    EXPECT_EQ(traces.count("Queue Full"), 2);
    EXPECT_EQ(Drain(drop), (std::vector<int> { 2, 3, 4 }));
    EXPECT_EQ(Drain(refuse), (std::vector<int> { 1, 2, 3 }));
}

TEST(CmnQueue, WrapsRoundTheRingInOrder)
{
    DropQueue queue(4);
    std::vector<int> popped;
    BYTE buffer[4];
    int length = 0;
    for (BYTE value = 0; value < 20; ++value) {
        ASSERT_TRUE(PushValue(queue, value));
        // From value 5 on, each odd push finds the ring full and drops the oldest entry before the
        // pop. The popped values therefore have gaps, and the test asks for rising order rather
        // than for a full sequence.
        if (value % 2 == 1) { // two in, one out: the ring turns and fills
            ASSERT_TRUE(queue.Pop(buffer, length));
            popped.push_back(buffer[0]);
        }
    }
    const std::vector<int> rest = Drain(queue);
    popped.insert(popped.end(), rest.begin(), rest.end());
    for (std::size_t i = 1; i < popped.size(); ++i)
        EXPECT_LT(popped[i - 1], popped[i]);
    EXPECT_EQ(popped.back(), 19);
}

TEST(CmnQueue, KeepsTheLongestEntryAndEmptyEntries)
{
    CCmnQueue<Key, EQueueFull::DropOldest> queue(4);
    const BYTE twelve[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    BYTE out[10] {};
    int length = -1;
    ASSERT_TRUE(queue.Push(twelve, 12));
    ASSERT_TRUE(queue.Pop(out, length));
    EXPECT_EQ(length, 10);
    EXPECT_EQ(out[9], 10);

    ASSERT_TRUE(queue.Push(twelve, -1)); // a negative length counts as long
    ASSERT_TRUE(queue.Pop(out, length));
    EXPECT_EQ(length, 10);

    // An entry of length 0 takes a slot. A popped length of 0 does not mean an empty queue; the
    // result of Pop tells the two apart.
    ASSERT_TRUE(queue.Push(twelve, 0));
    EXPECT_FALSE(queue.IsEmpty());
    ASSERT_TRUE(queue.Pop(out, length));
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(queue.Pop(out, length));
}

TEST(CmnQueue, WithoutEntriesRefusesEverything)
{
    DropQueue queue(0);
    BYTE out[4];
    int length = 5;
    EXPECT_FALSE(PushValue(queue, 1));
    EXPECT_FALSE(queue.Pop(out, length));
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(queue.Release() == FALSE);
    // Create gives a queue built without entries its storage, after which pushes work.
    EXPECT_TRUE(queue.Create(3));
    EXPECT_TRUE(PushValue(queue, 7));
    // Reset discards the queued entry, so the Pop below finds nothing.
    queue.Reset();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.Pop(out, length));
}

TEST(CmnQueue, NameIsCutTo49Units)
{
    const std::u16string longName(60, u'x');
    DropQueue queue(2, longName);
    EXPECT_EQ(std::u16string(queue.GetName()), longName.substr(0, 49));
}

}
