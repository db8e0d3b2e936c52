// Queues, sent and posted messages, timers and update regions.
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <climits>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace velka::test;

namespace {

using platform::window::ForeignWindows;
using platform::window::SetForeignWindows;

// These tests drive window messages through sending, posting, timers and painting, often with a
// second thread, and compare what a recorder saw with an exact list. Each window belongs to the
// thread that created it, and only that thread's pumping or waiting serves it, so the order of
// pump and join matters: joining a thread that still waits for an answer would hang. Fixture tests
// run on a manual clock, where timers come due only when a test advances it. The lookup tests at
// the end do without that fixture and cover names, enumeration, broadcasts and message boxes.
constexpr RECT kRect { 0, 0, 200, 100 };

// Every test gets a new fixture object, and so an empty recorder and a clock that reads 5000.
// TearDown puts the real clock back, so that tests without the fixture don't inherit a stopped
// one.
class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override { platform::window::test::UseManualClock(5000); }
    void TearDown() override { platform::window::test::UseRealClock(); }
    WindowRecorder recorder;
};

TEST_F(MessageQueueTest, SentThenPostedThenPaintThenOneTimer)
{
    HWND hwnd = MakePlainWindow(u"order", kRect, true);
    SetTimer(hwnd, 7, 100, nullptr);
    platform::window::test::AdvanceClock(350); // three periods late: still one WM_TIMER
    PostMessageW(hwnd, WM_APP + 1, 0, 0);
    DWORD me = GetCurrentThreadId();
    // The send needs a thread of its own, since a send to a window of the calling thread runs the
    // procedure directly. It blocks until the pump below serves it, hence the join after the pump.
    std::thread sender([&] { SendMessageW(hwnd, WM_APP + 2, 0, 0); });
    WaitUntil([&] { return platform::window::test::PendingSentCount(me) == 1; });
    recorder.Clear();

    PumpUntilIdle();
    sender.join();

    // Nearly the reverse of how they arose: the timer was due first, then came the post, and the
    // send last. The paint has been pending since the visible window was made.
    std::vector<UINT> expected { WM_APP + 2, WM_APP + 1, WM_PAINT, WM_TIMER };
    EXPECT_EQ(recorder.MessagesOf(hwnd), expected);
    DestroyWindow(hwnd);
}

TEST_F(MessageQueueTest, OnlyPostedMessagesAreReturnedBySentOnesAreServedInside)
{
    HWND hwnd = MakePlainWindow(u"sent", kRect, false);
    DWORD me = GetCurrentThreadId();
    LRESULT answer = 0;
    std::thread sender([&] { answer = SendMessageW(hwnd, WM_APP, 0, 41); });
    WaitUntil([&] { return platform::window::test::PendingSentCount(me) == 1; });
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)); // served, not returned
    sender.join();
    // The plain procedure answers WM_APP with lParam + 1, so 41 gives 42. Reading the unguarded
    // variable is fine only after the join.
    EXPECT_EQ(answer, 42);
    DestroyWindow(hwnd);
}

TEST_F(MessageQueueTest, InvalidatesFromAnotherThreadGiveOnePaintOfTheUnion)
{
    HWND hwnd = MakePlainWindow(u"union", kRect, true);
    // Gets the first full paint out of the way; otherwise it would swallow the three small
    // rectangles below.
    PumpUntilIdle();
    recorder.Clear();
    std::thread painter([&] {
        RECT a { 10, 10, 30, 20 };
        RECT b { 50, 40, 80, 60 };
        RECT outside { 150, 90, 400, 400 }; // clipped to the client area
        InvalidateRect(hwnd, &a, FALSE);
        InvalidateRect(hwnd, &b, FALSE);
        InvalidateRect(hwnd, &outside, FALSE);
    });
    painter.join();

    PumpUntilIdle();

    auto paints = recorder.PaintsOf(hwnd);
    ASSERT_EQ(paints.size(), 1u);
    // The region keeps three separate rectangles, not their bounding box { 10, 10, 200, 100 }. The
    // last one is cut from 400, 400 to the client's 200, 100.
    std::vector<RECT> region { { 10, 10, 30, 20 }, { 50, 40, 80, 60 }, { 150, 90, 200, 100 } };
    EXPECT_EQ(paints[0].region, region);
    EXPECT_EQ(paints[0].time, 5000u); // the manual clock's reading
    EXPECT_EQ(recorder.invalidations.size(), 3u);
    DestroyWindow(hwnd);
}

TEST_F(MessageQueueTest, PaintDcIsClippedToTheUpdateRegion)
{
    HWND hwnd = MakePlainWindow(u"clip", kRect, true, RGB(255, 0, 0));
    PumpUntilIdle();
    // Changes the fill colour without invalidating anything, so red pixels stay until a paint
    // covers them.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(RGB(0, 0, 255)));
    RECT dirty { 20, 20, 40, 30 };
    InvalidateRect(hwnd, &dirty, FALSE);
    PumpUntilIdle();

    HDC dc = GetDC(hwnd);
    auto surface = platform::gfx::SurfaceOfDC(dc);
    ASSERT_TRUE(surface);
    // Surface pixels hold red in the high byte, the other way round from a COLORREF, where
    // RGB(255, 0, 0) is 0x0000FF.
    EXPECT_EQ(surface->At(25, 25), 0x0000FFu); // repainted blue
    EXPECT_EQ(surface->At(19, 25), 0xFF0000u); // outside the region: still red
    // Right edges are exclusive: for { 20, 20, 40, 30 } column 39 is the last one repainted and 40
    // is the first left alone.
    EXPECT_EQ(surface->At(40, 25), 0xFF0000u);
    ReleaseDC(hwnd, dc);
    DestroyWindow(hwnd);
}

TEST_F(MessageQueueTest, HiddenWindowPaintsOnceShown)
{
    HWND hwnd = MakePlainWindow(u"hidden", kRect, false);
    RECT a { 0, 0, 10, 10 };
    InvalidateRect(hwnd, &a, FALSE);
    PumpUntilIdle();
    EXPECT_TRUE(recorder.PaintsOf(hwnd).empty());

    ShowWindow(hwnd, SW_SHOW);
    PumpUntilIdle();

    auto paints = recorder.PaintsOf(hwnd);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].region, std::vector<RECT> { kRect }); // the earlier part is inside
    DestroyWindow(hwnd);
}

TEST_F(MessageQueueTest, TwoThreadsSendingToEachOtherBothComplete)
{
    HWND mine = MakePlainWindow(u"mine", kRect, false);
    // The handle is made on the other thread, which thereby owns the window, and is read here; the
    // atomic lets this thread wait for it.
    std::atomic<HWND> theirs { nullptr };
    std::atomic<bool> go { false };
    std::atomic<LRESULT> theirAnswer { 0 };
    std::thread other([&] {
        theirs = MakePlainWindow(u"theirs", kRect, false);
        WaitUntil([&] { return go.load(); });
        theirAnswer = SendMessageW(mine, WM_APP, 0, 100);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0))
            DispatchMessageW(&msg);
        DestroyWindow(theirs);
    });
    WaitUntil([&] { return theirs.load() != nullptr; });
    go = true;
    LRESULT myAnswer = SendMessageW(theirs, WM_APP, 0, 200); // both wait, each serves the other
    // Their thread may still be inside its own send. The quit message then stays queued until its
    // GetMessageW loop starts, which it ends.
    PostThreadMessageW(GetWindowThreadProcessId(theirs, nullptr), WM_QUIT, 0, 0);
    // Their send may still wait for this thread.
    while (platform::window::test::PendingSentCount(GetCurrentThreadId()) > 0 || theirAnswer == 0)
        PumpUntilIdle();
    // Joining any earlier could hang, as their send needs this thread to serve it. Zero can stand
    // for "no answer yet" above because the real answer is 101.
    other.join();
    EXPECT_EQ(myAnswer, 201);
    EXPECT_EQ(theirAnswer, 101);
    DestroyWindow(mine);
}

// A window procedure that, asked by one thread, asks the other thread's window back.
LRESULT AskBackProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP + 3) {
        auto other = reinterpret_cast<HWND>(lParam);
        // The inner send brings back 10 + 1 = 11, and adding 1 makes the 12 that the test expects.
        return SendMessageW(other, WM_APP, 0, 10) + 1;
    }
    return PlainWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(MessageQueueTest, SendWaiterServesMessagesSentBackToItsWindows)
{
    WNDCLASSW cls;
    cls.lpfnWndProc = &AskBackProc;
    cls.lpszClassName = u"AskBack";
    RegisterClassW(&cls);
    HWND mine = MakePlainWindow(u"mine", kRect, false);
    std::atomic<HWND> theirs { nullptr };
    std::thread other([&] {
        theirs = CreateWindowExW(0, u"AskBack", u"theirs", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0))
            DispatchMessageW(&msg);
        DestroyWindow(theirs);
    });
    WaitUntil([&] { return theirs.load() != nullptr; });

    // While this thread waits here, AskBackProc sends to its window. The wait itself must serve
    // that message, or each thread would wait for the other forever.
    LRESULT answer = SendMessageW(theirs, WM_APP + 3, 0, reinterpret_cast<LPARAM>(mine));

    EXPECT_EQ(answer, 12);
    PostThreadMessageW(GetWindowThreadProcessId(theirs, nullptr), WM_QUIT, 0, 0);
    other.join();
    DestroyWindow(mine);
}

TEST_F(MessageQueueTest, SenderIsReleasedWhenTheOwnerThreadEnds)
{
    std::atomic<HWND> theirs { nullptr };
    std::atomic<bool> leave { false };
    std::thread other([&] {
        theirs = MakePlainWindow(u"leaving", kRect, false);
        WaitUntil([&] { return leave.load(); });
    });
    WaitUntil([&] { return theirs.load() != nullptr; });
    std::thread releaser([&] {
        // Lets the owner leave only once the main thread's send is queued. Leaving sooner could
        // turn this into a send to a dead window, and no waiting sender would be released.
        WaitUntil(
            [&] { return platform::window::test::PendingSentCount(GetWindowThreadProcessId(theirs, nullptr)) == 1; });
        leave = true;
    });
    // The owner ends without ever pumping, so the answer is 0; a served message would have given 1
    // + 1 = 2.
    EXPECT_EQ(SendMessageW(theirs, WM_APP, 0, 1), 0);
    releaser.join();
    other.join();
    EXPECT_FALSE(IsWindow(theirs));
}

TEST_F(MessageQueueTest, PostToDeadWindowOrFullQueueFailsAndIsTraced)
{
    TraceRecorder traces;
    HWND hwnd = MakePlainWindow(u"full", kRect, false);
    // Posts 0 to 9999 fill the queue to its bound of 10000, so the very next one is refused.
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(PostMessageW(hwnd, WM_APP, 0, i));
    EXPECT_FALSE(PostMessageW(hwnd, WM_APP, 0, 10000));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
    EXPECT_EQ(traces.count("queue full"), 1);
    EXPECT_EQ(PumpUntilIdle(), 10000);
    EXPECT_TRUE(PostMessageW(hwnd, WM_APP, 0, 0)); // room again

    DestroyWindow(hwnd);
    EXPECT_FALSE(PostMessageW(hwnd, WM_APP, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(traces.count("no such window"), 1);
    // A dead window answers 0 at once, where the live one would have answered 2.
    EXPECT_EQ(SendMessageW(hwnd, WM_APP, 0, 1), 0);
}

// A flood into a full queue leaves a few lines, and one that counts the rest
// once the queue has run empty; the next flood is traced anew.
TEST_F(MessageQueueTest, AFloodIntoAFullQueueIsTracedAFewLinesAndOneCount)
{
    PumpUntilIdle(); // what earlier cases left behind
    TraceRecorder traces;
    HWND hwnd = MakePlainWindow(u"flooded", kRect, false);
    // Only the middle of the summary line; the check below puts the number of untraced posts in
    // front of it.
    const std::string count = "more posts to the queue of thread " + std::to_string(GetCurrentThreadId());
    for (int flood = 0; flood < 2; ++flood) {
        SCOPED_TRACE(flood);
        for (int i = 0; i < 10000; ++i)
            ASSERT_TRUE(PostMessageW(hwnd, WM_APP, 0, i));
        int refused = 0;
        for (int i = 0; i < 200000; ++i) {
            // The thread's own posts share the queue and its bound.
            refused
                += i % 2 ? !PostMessageW(hwnd, WM_APP, 0, i) : !PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, i);
        }
        ASSERT_EQ(refused, 200000);
        // 0x8000 is WM_APP. Window and thread posts are traced in different words, so both are
        // counted, and together they must stay within 1 to 5 lines.
        const int lines = traces.count("PostMessage : 0x8000 to") + traces.count("PostThreadMessage : 0x8000");
        EXPECT_GE(lines, 1);
        EXPECT_LE(lines, 5);
        EXPECT_EQ(traces.count(count), 0); // the flood is not over yet
        // Emptying the queue is what ends the flood and brings out the summary line, so the traces
        // are read only after this.
        EXPECT_EQ(PumpUntilIdle(), 10000);
        std::vector<std::string> posts;
        for (const auto& line : traces.lines()) {
            if (line.find("Post") != std::string::npos)
                posts.push_back(line);
        }
        ASSERT_EQ(posts.size(), static_cast<std::size_t>(lines + 1)) << testing::PrintToString(posts);
        // Traced and untraced refusals must add up to 200000: with 5 lines written, the summary
        // has to say 199995.
        EXPECT_NE(posts.back().find(std::to_string(200000 - lines) + " " + count + " refused (queue full), not traced"),
            std::string::npos)
            << posts.back();
        // The second round must count only its own lines, to show that tracing starts afresh.
        traces.clear();
    }
    DestroyWindow(hwnd);
}

TEST_F(MessageQueueTest, ManualClockTimersFireOncePerExpiry)
{
    HWND hwnd = MakePlainWindow(u"timer", kRect, false);
    ASSERT_EQ(SetTimer(hwnd, 1001, 3000, nullptr), 1001u);
    struct Step {
        DWORD advance;
        int timers;
    };
    // The timer is first due at 8000. The clock goes 7999 (none), 8000 (one), 8000 (none), 11000
    // (one), 41000 (one, though ten periods passed), 43999 (none), 44000 (one). The window is
    // hidden, so no paint adds to the counts.
    const Step steps[] = { { 2999, 0 }, { 1, 1 }, { 0, 0 }, { 3000, 1 }, { 30000, 1 }, { 2999, 0 }, { 1, 1 } };
    for (const auto& step : steps) {
        platform::window::test::AdvanceClock(step.advance);
        recorder.Clear();
        PumpUntilIdle();
        EXPECT_EQ(recorder.MessagesOf(hwnd).size(), static_cast<std::size_t>(step.timers)) << step.advance;
    }
    EXPECT_TRUE(KillTimer(hwnd, 1001));
    EXPECT_FALSE(KillTimer(hwnd, 1001));
    platform::window::test::AdvanceClock(10000);
    recorder.Clear();
    PumpUntilIdle();
    EXPECT_TRUE(recorder.MessagesOf(hwnd).empty());
    DestroyWindow(hwnd);
}

int g_procCalls = 0;
void CountingTimerProc(HWND, UINT, UINT_PTR, DWORD) { ++g_procCalls; }

// Anybody may post WM_TIMER: only the procedure SetTimer gave that timer is
// called, never an lParam as it stands.
TEST_F(MessageQueueTest, TimerMessagesCallOnlyTheProcedureOfTheirTimer)
{
    HWND hwnd = MakePlainWindow(u"timer proc", kRect, false);
    ASSERT_EQ(SetTimer(hwnd, 3, 100, CountingTimerProc), 3u);
    const auto proc = reinterpret_cast<LPARAM>(&CountingTimerProc);
    struct Forged {
        const char* what;
        UINT_PTR id;
        LPARAM lParam;
    };
    // Each entry fails to match in one way: a foreign address, the right procedure under an id
    // that was never set, and the right id with the address one off.
    const Forged forged[] = {
        { "an address", 3, 0x4141414141414141 },
        { "the procedure for another id", 4, proc },
        { "the procedure after a near miss", 3, proc + 1 },
    };
    g_procCalls = 0;
    for (const Forged& f : forged) {
        PostMessageW(hwnd, WM_TIMER, f.id, f.lParam);
        PumpUntilIdle();
        EXPECT_EQ(g_procCalls, 0) << f.what;
    }
    // Id and procedure both match, so the call is made although the clock hasn't moved and the
    // timer itself is not yet due.
    PostMessageW(hwnd, WM_TIMER, 3, proc); // what the timer itself would bring
    PumpUntilIdle();
    EXPECT_EQ(g_procCalls, 1);
    platform::window::test::AdvanceClock(100);
    PumpUntilIdle();
    EXPECT_EQ(g_procCalls, 2);
    EXPECT_TRUE(KillTimer(hwnd, 3));
    PostMessageW(hwnd, WM_TIMER, 3, proc); // killed: no procedure any more
    PumpUntilIdle();
    EXPECT_EQ(g_procCalls, 2);
    DestroyWindow(hwnd);
}

TEST_F(MessageQueueTest, TimerSetFromAnotherThreadWakesTheOwner)
{
    HWND hwnd = MakePlainWindow(u"wake", kRect, false);
    std::thread other([&] {
        SetTimer(hwnd, 5, 500, nullptr); // never waits for the owner
        platform::window::test::AdvanceClock(500);
    });
    MSG msg;
    // It makes no difference whether the clock moves before or during this call: the timer is due
    // at 5500 and goes to the window's owner, this thread.
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0)); // blocks until the clock moved
    other.join();
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 5u);
    DestroyWindow(hwnd);
}

// Timers set and never killed (a window-less dialog's, say) stop at a bound,
// as posted messages do, with one trace line: a timer set again still takes
// its place, and a killed one makes room.
TEST_F(MessageQueueTest, TimersStopAtTheBoundWhereATimerSetAgainStillFits)
{
    TraceRecorder traces;
    HWND hwnd = MakePlainWindow(u"timers", kRect, false);
    ASSERT_EQ(SetTimer(hwnd, 9, 100, nullptr), 9u);
    std::vector<UINT_PTR> threadTimers;
    // Starts at 1 because the window's timer 9 already takes one place: 1 + 9999 = 10000, the
    // bound that window and thread timers share.
    for (int i = 1; i < 10000; ++i) {
        // Without a window SetTimer picks the id itself, so the returned value has to be kept for
        // KillTimer.
        threadTimers.push_back(SetTimer(nullptr, 0, 100, nullptr));
        ASSERT_NE(threadTimers.back(), 0u) << i;
    }
    EXPECT_EQ(SetTimer(nullptr, 0, 100, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
    EXPECT_EQ(SetTimer(hwnd, 10, 100, nullptr), 0u);
    // Two refusals, one with a window and one without, may leave no more than one line between
    // them.
    EXPECT_LE(traces.count("no more are set"), 1);
    // Same window and same id replace the timer already there, so no free place is needed.
    EXPECT_EQ(SetTimer(hwnd, 9, 200, nullptr), 9u);
    EXPECT_TRUE(KillTimer(nullptr, threadTimers.back()));
    threadTimers.pop_back();
    EXPECT_EQ(SetTimer(hwnd, 10, 100, nullptr), 10u);
    // These timers belong to no window, so destroying the window would leave them running for the
    // tests that follow on this thread.
    for (UINT_PTR id : threadTimers)
        KillTimer(nullptr, id);
    DestroyWindow(hwnd);
}

TEST_F(MessageQueueTest, WildSizesAndPositionsAreClamped)
{
    HWND hwnd = MakePlainWindow(u"wild", RECT { 0, 0, -5, -5 }, true);
    RECT r;
    ASSERT_TRUE(GetClientRect(hwnd, &r));
    EXPECT_EQ(r, (RECT { 0, 0, 0, 0 }));
    EXPECT_TRUE(MoveWindow(hwnd, INT_MIN, INT_MAX, INT_MAX, -1, TRUE));
    ASSERT_TRUE(GetWindowRect(hwnd, &r));
    // Positions are held within 1 << 20 either way and the width to 4096, while the height of -1
    // becomes 0. The right edge is thus -1048576 + 4096 = -1044480, and top and bottom are equal.
    EXPECT_EQ(r, (RECT { -(1 << 20), 1 << 20, -(1 << 20) + 4096, 1 << 20 }));
    PumpUntilIdle(); // paints a 4096x0 window: nothing
    RECT everything { INT_MIN, INT_MIN, INT_MAX, INT_MAX };
    EXPECT_TRUE(InvalidateRect(hwnd, &everything, TRUE));
    EXPECT_FALSE(GetUpdateRect(hwnd, &r, FALSE)); // clipped to an empty client area
    DestroyWindow(hwnd);
}

TEST_F(MessageQueueTest, QuitEndsTheLoop)
{
    PostQuitMessage(3);
    MSG msg;
    // FALSE is how GetMessageW reports WM_QUIT; the exit code travels in wParam. The quit is
    // already pending, so the call doesn't block.
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST(WindowLookup, RegisteredMessagesFindAndEnumerate)
{
    UINT a = RegisterWindowMessageW(u"WM_VELKA_POPUP");
    EXPECT_GE(a, kFirstRegisteredMessage);
    // Names are compared without regard to case, so both spellings share one number; an empty name
    // gets 0.
    EXPECT_EQ(RegisterWindowMessageW(u"wm_velka_popup"), a);
    EXPECT_NE(RegisterWindowMessageW(u"WM_VELKA_LCDONOFF"), a);
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);

    HWND navi = MakePlainWindow(u"RuDu", kRect, false);
    HWND other = MakePlainWindow(u"VELKA", kRect, true, 0, WS_EX_TOPMOST);
    EXPECT_EQ(FindWindowW(nullptr, u"RuDu"), navi);
    EXPECT_EQ(FindWindowW(nullptr, u"missing"), nullptr);
    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(navi, &pid), GetCurrentThreadId());
    EXPECT_EQ(pid, GetCurrentProcessId());

    std::vector<HWND> seen;
    // A lambda without captures can serve as the plain callback, so the vector is passed through
    // the LPARAM. Returning TRUE keeps the enumeration going.
    EnumWindows(
        [](HWND h, LPARAM p) {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    // Hidden windows are listed too. The comparison is exact, so a top-level window left over from
    // an earlier test would make it fail.
    EXPECT_EQ(seen, (std::vector<HWND> { other, navi })); // topmost first
    DestroyWindow(navi);
    DestroyWindow(other);
}

TEST(WindowLookup, BroadcastReachesLocalWindowsAndTheForeignSeam)
{
    HWND one = MakePlainWindow(u"one", kRect, false);
    HWND two = MakePlainWindow(u"two", kRect, false);
    std::vector<UINT> foreign;
    ForeignWindows bus;
    // Receives the broadcast once with the HWND_BROADCAST handle itself, while the local windows
    // each get their own copy.
    bus.post = [&](HWND h, UINT m, WPARAM, LPARAM) {
        EXPECT_EQ(h, HWND_BROADCAST);
        foreign.push_back(m);
        return TRUE;
    };
    SetForeignWindows(bus);
    WindowRecorder recorder;

    EXPECT_TRUE(PostMessageW(HWND_BROADCAST, WM_APP + 9, 1, 2));
    PumpUntilIdle();

    EXPECT_EQ(recorder.MessagesOf(one), std::vector<UINT> { WM_APP + 9 });
    EXPECT_EQ(recorder.MessagesOf(two), std::vector<UINT> { WM_APP + 9 });
    EXPECT_EQ(foreign, std::vector<UINT> { WM_APP + 9 });
    // The installed callback refers to the local vector, so it has to be taken out before this
    // function returns.
    SetForeignWindows({});
    DestroyWindow(one);
    DestroyWindow(two);
}

TEST(WindowLookup, MessageBoxIsRecordedTracedAndAnsweredAtOnce)
{
    TraceRecorder traces;
    WindowRecorder recorder;
    // Nobody is there to press a button, so the call must return by itself, with IDOK as the
    // answer to an MB_OK box.
    EXPECT_EQ(MessageBoxW(nullptr, u"Velka Manager is killed.", u"Tavrin", MB_OK), IDOK);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, u"Velka Manager is killed.");
    EXPECT_EQ(traces.count("Velka Manager is killed."), 1);
}

}
