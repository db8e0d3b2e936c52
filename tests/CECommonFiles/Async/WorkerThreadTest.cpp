#include "CECommonFiles/Thread/WorkerThread.h"
#include "CECommonFiles/Thread/WorkSignal.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Loops until stopped, or returns by itself once `finish` is set.
class Worker final : public CWorkerThread {
public:
    ~Worker() override { Stop(); }
    int Run() override
    {
        ++runs;
        while (!IsStopRequested() && !finish)
            WaitForSingleObject(m_hStopEvent, 1);
        return 7;
    }
    std::atomic<int> runs { 0 };
    std::atomic<bool> finish { false };
};

TEST(WorkerThread, StartTwiceIsRefusedAndStopEndsIt)
{
    Worker w;
    ASSERT_TRUE(w.Start());
    EXPECT_FALSE(w.Start());
    EXPECT_TRUE(w.IsRunning());
    EXPECT_TRUE(w.Stop());
    EXPECT_FALSE(w.IsRunning());
    EXPECT_EQ(w.runs, 1);
}

TEST(WorkerThread, StopWithoutStartReturnsFalseAtOnce)
{
    Worker w;
    EXPECT_FALSE(w.Stop());
    EXPECT_FALSE(w.IsRunning());
    EXPECT_FALSE(w.IsStopEventSet());
}

TEST(WorkerThread, RestartsWithoutLeakingHandles)
{
    const auto before = platform::test::LiveHandleCount();
    {
        Worker w;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(w.Start());
            ASSERT_TRUE(w.Stop());
        }
        // A Run that returned by itself: not running, and a new Start reaps
        // the ended thread and its event.
        w.finish = true;
        ASSERT_TRUE(w.Start());
        ASSERT_TRUE(velka::test::WaitUntil([&] { return !w.IsRunning(); }));
        w.finish = false;
        ASSERT_TRUE(w.Start());
        EXPECT_EQ(platform::test::LiveHandleCount(), before + 2);
        EXPECT_TRUE(velka::test::WaitUntil([&] { return w.runs == 5; }));
    } // the destructor stops it
    EXPECT_EQ(platform::test::LiveHandleCount(), before);
}

// A Stop from another thread while Start is under way either comes first
// (nothing to stop) or waits for the thread; it never returns with Run going.
TEST(WorkerThread, StopFromAnotherThreadDuringStartWaitsForRun)
{
    class Marked final : public CWorkerThread {
    public:
        ~Marked() override { Stop(); }
        int Run() override
        {
            while (!IsStopRequested())
                WaitForSingleObject(m_hStopEvent, 1);
            Sleep(2); // so a Stop that did not wait sees Run still going
            ended = true;
            return 0;
        }
        std::atomic<bool> ended { false };
    };
    for (int round = 0; round < 200; ++round) {
        Marked w;
        std::thread starter([&] { w.Start(); });
        while (!w.Stop()) // FALSE until Start has made the stop event
            std::this_thread::yield();
        const bool ended = w.ended;
        starter.join();
        ASSERT_TRUE(ended) << "round " << round;
    }
}

TEST(WorkerThread, DestructorStopsARunningThread)
{
    auto w = std::make_unique<Worker>();
    ASSERT_TRUE(w->Start());
    w.reset();
    SUCCEED();
}

TEST(WorkerThread, ThreadProcWithNullReturnsMinusOne) { EXPECT_EQ(CWorkerThread::ThreadProc(nullptr), DWORD(-1)); }

class SelfStopper final : public CWorkerThread {
public:
    ~SelfStopper() override { Stop(); }
    int Run() override
    {
        result = Stop();
        while (!IsStopRequested())
            WaitForSingleObject(m_hStopEvent, 5);
        return 0;
    }
    std::atomic<BOOL> result { -1 };
};

TEST(WorkerThread, StopOnItsOwnThreadIsRefused)
{
    velka::test::TraceRecorder trace;
    SelfStopper w;
    ASSERT_TRUE(w.Start());
    ASSERT_TRUE(velka::test::WaitUntil([&] { return w.result != -1; }));
    EXPECT_EQ(w.result, FALSE);
    EXPECT_EQ(trace.count("DEBUGCHK failed"), 1);
    EXPECT_TRUE(w.Stop());
}

TEST(WorkerThread, FailedThreadCreationLeavesNothingBehind)
{
    const auto before = platform::test::LiveHandleCount();
    Worker w;
    platform::test::FailThreadCreation(1);
    EXPECT_FALSE(w.Start());
    EXPECT_FALSE(w.IsRunning());
    EXPECT_FALSE(w.Stop());
    EXPECT_EQ(platform::test::LiveHandleCount(), before);
    EXPECT_TRUE(w.Start());
}

// A worker whose work signal could not make its event can only poll for work:
// slowly, not every millisecond.
TEST(WorkSignal, WithoutItsEventAWorkerPollsSlowly)
{
    class Waiter final : public CWorkerThread {
    public:
        ~Waiter() override { Stop(); }
        int Run() override
        {
            while (signal.Wait(m_hStopEvent))
                ++passes;
            return 0;
        }
        CWorkSignal signal;
        std::atomic<int> passes { 0 };
    };
    platform::test::FailEventCreation(1);
    Waiter waiter; // its signal's event is the one that fails
    platform::test::FailEventCreation(0);
    ASSERT_TRUE(waiter.Start());
    ASSERT_TRUE(velka::test::WaitUntil([&] { return waiter.passes > 0; })); // a signal with its event never passes
    const int before = waiter.passes;
    const auto start = std::chrono::steady_clock::now();
    Sleep(300);
    // A busy machine may keep this thread asleep longer, never the worker
    // polling faster: its passes are counted against the time that went by.
    const int passes = waiter.passes - before;
    const auto went = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LE(passes, went.count() / CWorkSignal::kNoEventPollMs + 2) << went.count() << " ms";
    EXPECT_TRUE(waiter.Stop());
}

}
