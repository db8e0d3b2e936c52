/*
 * Drives a CStateMachineRunner through finishing, stopping, failing and restarting, with a
 * scripted manager in place of a real download. Each test sets its answers in a Probe; the runner
 * calls FakeManager, which counts the calls there and returns those answers, and the test then
 * reads the counts and the recorded traces. The Probe is atomic where the runner's thread and the
 * test thread meet, and it has to be attached before Start. Counts that depend on the job's end
 * are read once the running flag has dropped, Stop has returned or the runner is destroyed.
 */
#include "CECommonFiles/StateMachine/StateMachineRunner.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// What the fake manager was asked to do, and how it answers.
struct Probe {
    std::atomic<int> init { 0 };
    std::atomic<int> start { 0 };
    std::atomic<int> step { 0 };
    std::atomic<int> stop { 0 };
    std::atomic<int> abort { 0 };
    std::atomic<BOOL> init_result { TRUE };
    std::atomic<BOOL> start_result { TRUE };
    std::atomic<int> steps_to_finish { -1 }; // -1: never finishes
    // A plain string, since Init fills it during Start and the test reads it only after Start has
    // returned.
    std::u16string parameter;
};

class FakeManager : public IFWDownload {
public:
    // Not owned and not checked: the overrides dereference it, so it must point to a live Probe
    // for as long as the runner may call.
    void Attach(Probe* probe) { m_probe = probe; }

    BOOL Init(LPCWSTR parameter) override
    {
        ++m_probe->init;
        m_probe->parameter = parameter;
        return m_probe->init_result;
    }
    BOOL Start() override
    {
        ++m_probe->start;
        return m_probe->start_result;
    }
    BOOL Step() override
    {
        // The limit is compared with the total of steps so far, this one included: a limit of 1
        // ends the job on its first step, and a negative limit never does.
        const int done = ++m_probe->step;
        const int limit = m_probe->steps_to_finish;
        return limit >= 0 && done >= limit ? FALSE : TRUE;
    }
    BOOL Stop() override
    {
        ++m_probe->stop;
        return TRUE;
    }
    BOOL Abort() override
    {
        ++m_probe->abort;
        return TRUE;
    }

private:
    Probe* m_probe { nullptr };
};

using Runner = CStateMachineRunner<FakeManager>;

constexpr auto kPatience = std::chrono::seconds(30); // a loaded CI machine, not a timing check
constexpr const char16_t* kParameter = u"4|\\Storage Card\\fw.bin|64";

template <typename Predicate>
bool eventually(Predicate done)
{
    const auto until = velka::test::CaseDeadline(kPatience);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class RunnerTest : public ::testing::Test {
protected:
    RunnerTest() { runner.GetManager().Attach(&probe); }

    // Callers check the counts and the closing trace straight afterwards, so they rely on the flag
    // dropping only after the manager's last call and that trace.
    bool finishes()
    {
        return eventually([this] { return runner.IsRunning() == 0; });
    }

    // Members are destroyed in reverse order, so the runner ends first, while the probe its
    // manager points to still exists.
    velka::test::TraceRecorder trace;
    Probe probe;
    Runner runner;
};

TEST_F(RunnerTest, InitializeAcceptsAndStartHandsTheParameterToInit)
{
    EXPECT_EQ(runner.Initialize(), TRUE);
    probe.steps_to_finish = 1;
    ASSERT_EQ(runner.Start(kParameter), TRUE);
    EXPECT_EQ(probe.parameter, kParameter);
    ASSERT_TRUE(finishes());
}

TEST_F(RunnerTest, SecondStartWhileRunningIsRefusedWithoutInit)
{
    ASSERT_EQ(runner.Start(kParameter), TRUE);
    EXPECT_EQ(runner.IsRunning(), 1);
    EXPECT_EQ(runner.Start(kParameter), FALSE);
    EXPECT_EQ(probe.init, 1);
    EXPECT_EQ(runner.IsRunning(), 1);
    EXPECT_EQ(runner.Stop(), TRUE);
    EXPECT_EQ(trace.count("SM_RUNNER : Simple State Machine Runner is started"), 1);
}

TEST_F(RunnerTest, FirstStepFinishingStopsTheManagerOnce)
{
    probe.steps_to_finish = 1;
    ASSERT_EQ(runner.Start(kParameter), TRUE);
    ASSERT_TRUE(finishes());
    EXPECT_EQ(probe.step, 1);
    EXPECT_EQ(probe.stop, 1);
    EXPECT_EQ(probe.abort, 0);
    EXPECT_EQ(trace.count("SM_RUNNER : Manager is finished."), 1);
    EXPECT_EQ(trace.count("SM_RUNNER : Simple State Machine Runner is started [0x"), 1);
    EXPECT_EQ(trace.count("SM_RUNNER : Simple State Machine Runner is stopped [0x"), 1);
}

TEST_F(RunnerTest, StopDuringAJobAbortsTheManagerOnce)
{
    ASSERT_EQ(runner.Start(kParameter), TRUE);
    // After a few steps the job is surely under way, so Stop interrupts it instead of meeting a
    // manager that has not started.
    ASSERT_TRUE(eventually([this] { return probe.step > 2; }));
    EXPECT_EQ(runner.Stop(), TRUE);
    EXPECT_EQ(runner.IsRunning(), 0);
    EXPECT_EQ(probe.abort, 1);
    EXPECT_EQ(probe.stop, 0);
    EXPECT_EQ(trace.count("SM_RUNNER : Manager is interrupted."), 1);
    EXPECT_EQ(trace.count("SM_RUNNER : Manager is finished."), 0);
}

TEST_F(RunnerTest, FailingManagerStartCallsNothingElse)
{
    probe.start_result = FALSE;
    // TRUE although the manager will refuse: its Start runs on the new thread, so the failure
    // shows only in the trace.
    ASSERT_EQ(runner.Start(kParameter), TRUE);
    ASSERT_TRUE(finishes());
    EXPECT_EQ(probe.start, 1);
    EXPECT_EQ(probe.step, 0);
    EXPECT_EQ(probe.stop, 0);
    EXPECT_EQ(probe.abort, 0);
    EXPECT_EQ(trace.count("SM_RUNNER : Failed to initialize the manager."), 1);
}

TEST_F(RunnerTest, RefusedParameterStartsNoThread)
{
    probe.init_result = FALSE;
    EXPECT_EQ(runner.Start(kParameter), FALSE);
    EXPECT_EQ(runner.IsRunning(), 0);
    EXPECT_EQ(runner.GetThreadHandle(), nullptr);
    EXPECT_EQ(probe.start, 0);
}

TEST_F(RunnerTest, FailedThreadCreationLowersTheFlagAgain)
{
    platform::test::FailThreadCreation(1);
    EXPECT_EQ(runner.Start(kParameter), FALSE);
    EXPECT_EQ(runner.IsRunning(), 0);
    EXPECT_EQ(probe.start, 0);
    // The owner can try again once the system has threads to give.
    probe.steps_to_finish = 1;
    EXPECT_EQ(runner.Start(kParameter), TRUE);
    ASSERT_TRUE(finishes());
    EXPECT_EQ(probe.stop, 1);
}

TEST_F(RunnerTest, RestartsRightAfterTheFlagDrops)
{
    const auto handles = platform::test::LiveHandleCount();
    for (int round = 1; round <= 3; ++round) {
        // The step count is not reset between rounds: the limits become 2, 4 and 6, which gives
        // two steps a round.
        probe.steps_to_finish = probe.step + 2;
        ASSERT_EQ(runner.Start(kParameter), TRUE) << "round " << round;
        ASSERT_TRUE(finishes()) << "round " << round;
    }
    EXPECT_EQ(probe.stop, 3);
    // TRUE even though the last job ended by itself; a runner that was never started gets FALSE.
    EXPECT_EQ(runner.Stop(), TRUE);
    EXPECT_EQ(platform::test::LiveHandleCount(), handles);
}

TEST(RunnerLifetime, DestroyingARunningRunnerAbortsItsManagerFirst)
{
    velka::test::TraceRecorder trace;
    Probe probe;
    {
        Runner runner;
        runner.GetManager().Attach(&probe);
        ASSERT_EQ(runner.Start(kParameter), TRUE);
        ASSERT_TRUE(eventually([&] { return probe.step > 0; }));
    }
    EXPECT_EQ(probe.abort, 1);
    EXPECT_EQ(probe.stop, 0);
    EXPECT_EQ(trace.count("SM_RUNNER : Simple State Machine Runner is stopped"), 1);
}

TEST(RunnerLifetime, StopOnAnIdleRunnerReturnsFalse)
{
    // No probe is attached, so a call to the manager from Stop or the destructor would dereference
    // null.
    Runner runner;
    EXPECT_EQ(runner.Stop(), FALSE);
    EXPECT_EQ(runner.IsRunning(), 0);
}

}
