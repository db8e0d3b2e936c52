// The composed screen, snapshots, touches, the control socket and the signals.
#include "platform/window/Display.h"
#include "platform/afx/CDialog.h"
#include "platform/window/ControlProtocol.h"
#include "platform/window/ScreenPresenter.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/ProcessLeftovers.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace velka::test;

namespace {

namespace display = platform::display;
namespace gfx = platform::gfx;
namespace window = platform::window;

// Drives the 800x480 virtual screen from outside and compares what it shows or answers with what
// the windows should give. A test makes plain windows, pumps its queue so that they paint, and
// then reads pixels from a compose, a snapshot or a presenter, or looks at the messages that
// touches, control commands and signals produced. The fixture gives the test its own folder
// through the environment before display::Start can look for it, and stops the display before
// deleting that folder. The ControlProtocol tests at the end need no window: they feed text to the
// line parser and the line reader.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// A client point in such a window is the screen point with 48 added to y: screen (720, 32) is
// client (720, 80).
constexpr RECT kFullScreen { 0, -48, 800, 480 }; // 800x528, its top 48 rows above the screen

// A private folder for sockets and snapshots, set as XDG_RUNTIME_DIR and VELKA_SNAPSHOT.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int number = 0; // socket paths must stay short
        // The process id keeps test programs running side by side apart, the counter the tests
        // within one. A folder left by an earlier process with the same id is removed first.
        folder = std::filesystem::temp_directory_path()
            / ("vd-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++number));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        runtime.emplace("XDG_RUNTIME_DIR", folder.string());
        snapshot.emplace("VELKA_SNAPSHOT", folder.string());
    }
    // Runs after tests that never called Start too. Stop comes first because the control socket
    // lies in the folder.
    void TearDown() override
    {
        display::Stop();
        std::filesystem::remove_all(folder);
    }
    // Sends one line to this process's own control socket and gives back the answer's lines.
    // Without an answer the error stands in for it in brackets, as in "(connection closed)", so
    // the result is never empty and callers may use [0] and back().
    std::vector<std::string> Command(const std::string& line, bool* ok = nullptr)
    {
        std::vector<std::string> answer;
        std::string error;
        bool good = display::SendControlCommand(
            display::SocketPath(static_cast<int>(GetCurrentProcessId())), line, &answer, &error);
        if (ok)
            *ok = good;
        if (answer.empty())
            answer.push_back("(" + error + ")");
        return answer;
    }
    // Draws straight into the window in client coordinates, with no WM_PAINT involved.
    void Paint(HWND hwnd, RECT rect, COLORREF colour)
    {
        HDC dc = GetDC(hwnd);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
        ReleaseDC(hwnd, dc);
    }
    std::filesystem::path folder;
    // Optional, because their values depend on the folder, which SetUp makes.
    std::optional<ScopedEnv> runtime, snapshot;
    WindowRecorder recorder;
};

gfx::Pixel PixelOf(COLORREF colour) { return gfx::PixelFromColorRef(colour); }

TEST_F(DisplayTest, ComposesVisibleWindowsInZOrderOverTheBackground)
{
    HWND small = MakePlainWindow(u"small", RECT { 100, 100, 300, 200 }, true, kRed);
    HWND full = MakePlainWindow(u"full", kFullScreen, false, kGreen, WS_EX_TOPMOST);
    PumpUntilIdle();
    auto screen = display::ComposeScreen();
    EXPECT_EQ(screen.At(0, 0), display::kBackground);
    EXPECT_EQ(screen.At(100, 100), PixelOf(kRed));
    EXPECT_EQ(screen.At(299, 199), PixelOf(kRed));
    // The right and bottom edges are not part of the window: a rectangle from 100 to 300 covers
    // columns 100 to 299.
    EXPECT_EQ(screen.At(300, 199), display::kBackground);

    ShowWindow(full, SW_SHOW);
    PumpUntilIdle();
    Paint(full, RECT { 0, 48, 10, 58 }, kBlue); // window row 48 is screen row 0
    screen = display::ComposeScreen();
    EXPECT_EQ(screen.At(0, 0), PixelOf(kBlue));
    // The blue patch covers columns 0 to 9, so column 10 still has the window's own green.
    EXPECT_EQ(screen.At(10, 0), PixelOf(kGreen));
    EXPECT_EQ(screen.At(150, 150), PixelOf(kGreen)); // topmost covers the other

    BringWindowToTop(small); // stays under the topmost window
    EXPECT_EQ(display::ComposeScreen().At(150, 150), PixelOf(kGreen));
    // With the topmost style gone both windows are in the same group, and raising the small one
    // now takes effect.
    SetWindowPos(full, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    BringWindowToTop(small);
    EXPECT_EQ(display::ComposeScreen().At(150, 150), PixelOf(kRed));
    DestroyWindow(small);
    DestroyWindow(full);
}

TEST_F(DisplayTest, SnapshotReadBackEqualsTheComposedScreen)
{
    HWND full = MakePlainWindow(u"full", kFullScreen, true, kGreen);
    HWND bar = MakePlainWindow(u"bar", RECT { 0, 432, 800, 480 }, true, kRed);
    PumpUntilIdle();
    // In screen rows this patch runs from 13 to 63, so the pixel checked at (720, 32) lies in it.
    // That catches a snapshot taken without the window's offset of -48.
    Paint(full, RECT { 700, 61, 795, 112 }, kBlue);

    std::string error;
    std::string path = display::Snapshot("shot.png", &error);
    ASSERT_FALSE(path.empty()) << error;
    // A bare file name lands in the folder set as VELKA_SNAPSHOT.
    EXPECT_EQ(std::filesystem::path(path), folder / "shot.png");
    gfx::Surface read;
    ASSERT_TRUE(display::ReadPng(path, &read));
    auto screen = display::ComposeScreen();
    ASSERT_EQ(read.width, display::kWidth);
    ASSERT_EQ(read.height, display::kHeight);
    for (int y = 0; y < read.height; ++y)
        ASSERT_TRUE(std::equal(read.Row(y), read.Row(y) + read.width, screen.Row(y))) << "row " << y;
    EXPECT_EQ(read.At(720, 32), PixelOf(kBlue));

    // A folder that does not exist is not created; the empty path reports the failure.
    EXPECT_TRUE(display::Snapshot("missing-folder/shot.png", &error).empty());
    DestroyWindow(full);
    DestroyWindow(bar);
}

TEST_F(DisplayTest, TouchReachesTheWindowAtMinus48AtItsPoint)
{
    HWND full = MakePlainWindow(u"full", kFullScreen, true);
    POINT client {};
    EXPECT_EQ(display::Touch(POINT { 720, 32 }, true, &client), full);
    EXPECT_EQ(client, (POINT { 720, 80 }));
    EXPECT_EQ(display::Touch(POINT { 10, 10 }, false, &client), full); // the release goes where the press went
    // Touch leaves its mouse messages in the queue; the recorder sees them when they are pumped.
    PumpUntilIdle();
    std::vector<MSG> got;
    // Creation and paint messages are recorded as well, so the two button messages are picked out
    // before counting.
    for (const auto& m : recorder.messages) {
        if (m.hwnd == full && (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP))
            got.push_back(MSG { m.hwnd, m.message, m.wParam, m.lParam, 0, {} });
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), 720);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), 80);
    EXPECT_EQ(got[1].message, WM_LBUTTONUP);
    // The release at screen row 10 arrives as client row 58, as 10 + 48 = 58.
    EXPECT_EQ(GET_Y_LPARAM(got[1].lParam), 58);

    ShowWindow(full, SW_HIDE);
    EXPECT_EQ(display::Touch(POINT { 720, 32 }, true), nullptr);
    DestroyWindow(full);
}

TEST_F(DisplayTest, TouchGoesToTheDeepestEnabledChild)
{
    HWND full = MakePlainWindow(u"full", kFullScreen, true);
    HWND button = CreateWindowExW(0, u"PlainTestWindow", u"hide", WS_CHILD | WS_VISIBLE, 699, 61, 95, 51, full,
        reinterpret_cast<HMENU>(5), nullptr, nullptr);
    POINT client {};
    EXPECT_EQ(display::Touch(POINT { 720, 32 }, true, &client), button);
    // The child starts at (699, 61) in its parent, and the touch is at (720, 80) there: 720 - 699
    // = 21 and 80 - 61 = 19.
    EXPECT_EQ(client, (POINT { 21, 19 }));
    // Ends the press; a release follows its press's window, so the next case has to start with
    // none held.
    display::Touch(POINT { 720, 32 }, false);
    EnableWindow(button, FALSE);
    // A disabled child is passed over and the touch goes to its parent.
    EXPECT_EQ(display::Touch(POINT { 720, 32 }, true), full);
    display::Touch(POINT { 720, 32 }, false);
    DestroyWindow(full);
}

// The headless back-end presents on each painting thread; what it and any
// other kept screen show is what a whole compose gives.
TEST_F(DisplayTest, HeadlessPresentsFollowPaintsOnSeveralThreads)
{
    display::Options options;
    options.backend = "headless";
    options.control_socket = false;
    options.close_signals = false;
    ASSERT_EQ(display::Start(options), display::Backend::Headless);
    // A second screen beside the back-end's own. It is brought up to date by Present and has to
    // match a full compose.
    display::ScreenPresenter presenter;
    // Taken as a starting value, as the count may already include frames from before the paints
    // measured here.
    const unsigned before = display::FramesShown();
    constexpr int kPaints = 50;
    // Changes the stored colour, invalidates and pumps, 50 times. The invalid strip grows by a
    // column per round, from 40 to 89 wide, so the region to present keeps changing along with the
    // colour.
    auto painter = [](RECT place, COLORREF first, COLORREF second) {
        HWND hwnd = MakePlainWindow(u"painter", place, true, first);
        for (int i = 0; i < kPaints; ++i) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(i % 2 ? second : first));
            const RECT part { 0, 0, 40 + i, 30 };
            InvalidateRect(hwnd, &part, FALSE);
            PumpUntilIdle();
        }
        // The windows stay on screen until both threads are done: a thread's
        // end takes its windows away.
        return hwnd;
    };
    std::atomic<int> done { 0 };
    std::atomic<bool> leave { false };
    // Counts itself as done and then keeps its window until `leave` is set, so the main thread can
    // compare a screen that has stopped changing.
    auto run = [&](RECT place, COLORREF first, COLORREF second) {
        HWND hwnd = painter(place, first, second);
        ++done;
        while (!leave)
            Sleep(1);
        DestroyWindow(hwnd);
    };
    std::thread one(run, RECT { 0, 0, 300, 200 }, kRed, kGreen);
    // The two windows overlap from (200, 100) to (300, 200), and this one's invalid strips start
    // in that corner, so the presents also have to get the stacking right.
    std::thread two(run, RECT { 200, 100, 600, 400 }, kBlue, kGreen);
    WaitUntil([&] { return done == 2; });
    // Two windows with 50 paints give at least 100 frames; the first paints may add more.
    EXPECT_GE(display::FramesShown() - before, 2u * kPaints);
    presenter.Present();
    EXPECT_TRUE(presenter.Screen().pixels == display::ComposeScreen().pixels);
    leave = true;
    one.join();
    two.join();
    // Compared again with both windows gone: what they covered has to be put back in the kept
    // screen too.
    presenter.Present();
    EXPECT_TRUE(presenter.Screen().pixels == display::ComposeScreen().pixels);
}

// The times a thread has gone to sleep so far (voluntary context switches).
long Sleeps(DWORD thread)
{
    // Linux lists a thread of the process under its kernel thread id, so the id passed in has to
    // be that one.
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // Matches at the start of the line; a search anywhere in it would also accept
        // "nonvoluntary_ctxt_switches:", which counts something else.
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    }
    return -1;
}

// A snapshot waits for a thread that has not painted its window yet, and
// sleeps until that thread goes idle instead of looking every few ms.
TEST_F(DisplayTest, ASnapshotSleepsUntilBusyWindowsHavePainted)
{
    std::atomic<HWND> theirs { nullptr };
    // Holds the other thread back between making its window and running its message loop.
    std::promise<void> busy;
    std::thread other([&, done = busy.get_future()] {
        theirs = MakePlainWindow(u"late", RECT { 100, 100, 300, 200 }, true, kRed);
        done.wait(); // busy: its window waits to be painted
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0))
            DispatchMessageW(&msg);
        DestroyWindow(theirs);
    });
    WaitUntil([&] { return theirs.load() != nullptr; });
    std::thread releaser([&] {
        Sleep(300); // a 2 ms poll would look 150 times meanwhile
        busy.set_value();
    });
    // Snapshot is called on this thread, so the difference between the two readings is how often
    // the call slept.
    const long before = Sleeps(GetCurrentThreadId());
    std::string error;
    const std::string path = display::Snapshot("late.png", &error);
    const long sleeps = Sleeps(GetCurrentThreadId()) - before;
    releaser.join();
    // The quit ends the other thread's GetMessageW loop, and that thread then destroys its own
    // window.
    PostThreadMessageW(GetWindowThreadProcessId(theirs, nullptr), WM_QUIT, 0, 0);
    other.join();
    // Both threads are joined by now. A failed ASSERT returns from the test, and destroying a
    // std::thread that is still joinable would end the whole program.
    ASSERT_FALSE(path.empty()) << error;
    gfx::Surface shot;
    ASSERT_TRUE(display::ReadPng(path, &shot));
    EXPECT_EQ(shot.At(150, 150), PixelOf(kRed));
    // Leaves room for a few waits on locks or the file, yet stays far below the 150 wake-ups of a
    // 2 ms poll over 300 ms.
    EXPECT_LE(sleeps, 10);
}

TEST_F(DisplayTest, ControlSocketTouchesListsAndSnapshots)
{
    display::Options options;
    options.backend = "headless";
    options.close_signals = false;
    ASSERT_EQ(display::Start(options), display::Backend::Headless);
    // The socket's folder is open to its owner alone, so other users cannot reach the socket to
    // send touches.
    auto permissions = std::filesystem::status(folder / "velka").permissions();
    EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_all);

    HWND full = MakePlainWindow(u"VELKA", kFullScreen, true);
    bool ok = false;
    auto answer = Command("touch 720 32", &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(answer.size(), 1u);
    // The answer ends with the client point, which is six characters long here.
    EXPECT_EQ(answer[0].substr(answer[0].size() - 6), "720 80") << answer[0];
    PumpUntilIdle();
    // The listed messages are left out of the comparison. What remains shows that one "touch"
    // makes both the press and the release.
    EXPECT_EQ(recorder.MessagesOf(full, { WM_CREATE, WM_PAINT, WM_ERASEBKGND }),
        (std::vector<UINT> { WM_LBUTTONDOWN, WM_LBUTTONUP }));

    answer = Command("list", &ok);
    EXPECT_TRUE(ok);
    // One line for the window and then the closing status line with the back-end's name. The
    // window is listed as x, y, width and height, hence 528 and not 480.
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_NE(answer[0].find("0 -48 800 528"), std::string::npos) << answer[0];
    EXPECT_NE(answer[0].find("VELKA"), std::string::npos);
    EXPECT_EQ(answer[1], "ok headless");

    answer = Command("snapshot named.png", &ok);
    EXPECT_TRUE(ok) << answer[0];
    EXPECT_TRUE(std::filesystem::exists(folder / "named.png"));
    // What velka-display sends for a name with blanks.
    answer = Command(display::ControlLine({ "snapshot", "my shot \"1\".png" }), &ok);
    EXPECT_TRUE(ok) << answer[0];
    EXPECT_TRUE(std::filesystem::exists(folder / "my shot \"1\".png"));
    DestroyWindow(full);
}

TEST_F(DisplayTest, StartRemovesOnlyTheSocketsOfEndedProcesses)
{
    // Made ahead of Start, because the files to be judged have to be there when it looks.
    std::filesystem::create_directories(folder / "velka");
    struct Case {
        const char* name;
        int pid;
        bool socket; // else a plain file of that name
        bool listening;
        bool kept;
    };
    // A file goes only if it is a socket, its process has ended and nothing listens on it. The
    // last three rows each break one of these conditions, so they stay.
    const Case cases[] = {
        { "ended process", EndedPid(), true, false, false },
        { "live process, not listening yet", static_cast<int>(getppid()), true, false, true },
        // An ended id that something still answers on: reused meanwhile.
        { "ended id, listening", EndedPid(), true, true, true },
        { "not a socket", EndedPid(), false, false, true },
    };
    std::vector<int> listeners;
    for (const Case& c : cases) {
        const std::string path = display::SocketPath(c.pid);
        if (!c.socket) {
            std::ofstream(path) << "x";
            continue;
        }
        const int fd = BindSocketFile(path, c.listening);
        // -2 marks a failed set-up. Other negative values pass, and the closing loop below skips
        // them.
        ASSERT_NE(fd, -2) << c.name;
        listeners.push_back(fd);
    }
    display::Options options;
    options.backend = "headless";
    options.close_signals = false;
    ASSERT_EQ(display::Start(options), display::Backend::Headless);
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(display::SocketPath(c.pid)), c.kept) << c.name;
    // Its own socket is up and answers.
    bool ok = false;
    Command("list", &ok);
    EXPECT_TRUE(ok);
    for (int fd : listeners)
        if (fd >= 0)
            close(fd);
}

TEST_F(DisplayTest, ControlSocketAnswersBadLinesWithAnErrorAndClosesOnLongOnes)
{
    display::Options options;
    options.close_signals = false;
    display::Start(options);
    // The screen's last column is 799 and its last row 479, so 800 and 480 are the first values
    // refused. The rest have missing or surplus words, a number that does not parse or is out of
    // range, a path that climbs out of the folder, an open quote, or nothing at all.
    const char* bad[] = { "jump", "touch", "touch 1", "touch 1 2 3", "touch 800 0", "touch 0 480", "touch -1 0",
        "touch x 1", "touch 1 1 --hold", "touch 1 1 --hold 70000", "touch 1 1 --hold -5", "press 1 2 --hold 5",
        "release now", "list all", "snapshot ../up.png", "snapshot a b", "snapshot \"a b", "" };
    for (const char* line : bad) {
        bool ok = true;
        auto answer = Command(line, &ok);
        EXPECT_FALSE(ok) << line;
        // rfind with position 0 tests whether the answer starts with "error".
        EXPECT_EQ(answer.back().rfind("error", 0), 0u) << line << " -> " << answer.back();
    }
    bool ok = true;
    // Longer than the line reader takes: the connection is closed with no error line, and Command
    // gives back its own bracketed text.
    auto answer = Command(std::string(300, 'x'), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(answer.back(), "(connection closed)");
    answer = Command("touch 1 1", &ok); // still serving
    // The line itself is good; the error comes from a screen without windows and shows that a new
    // command is served after the closed connection.
    EXPECT_EQ(answer.back(), "error no window there");
}

struct SignalCase {
    const char* name;
    int signal;
};

class CloseSignalTest : public DisplayTest, public ::testing::WithParamInterface<SignalCase> { };

TEST_P(CloseSignalTest, PostsWmCloseToTheMainWindow)
{
    // close_signals keeps its default, which has to be on for this test; tests that do not want
    // the handlers switch it off.
    display::Options options;
    options.control_socket = false;
    display::Start(options);
    HWND main = MakePlainWindow(u"main", kFullScreen, false);
    window::SetMainWindow(main);
    std::raise(GetParam().signal);
    MSG msg;
    // Skips other messages. The ASSERT stops the test if a WM_QUIT comes instead, as GetMessageW
    // then returns 0.
    do
        ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    while (msg.message != WM_CLOSE);
    EXPECT_EQ(msg.hwnd, main);
    DestroyWindow(main);
}

TEST_P(CloseSignalTest, WithoutAMainWindowTheLoopQuits)
{
    display::Options options;
    options.control_socket = false;
    display::Start(options);
    std::raise(GetParam().signal);
    MSG msg;
    // The check is that this loop ends at all: with no window to close, the signal has to turn
    // into a WM_QUIT.
    while (GetMessageW(&msg, nullptr, 0, 0))
        DispatchMessageW(&msg);
    SUCCEED();
}

TEST_P(CloseSignalTest, ASecondSignalEndsAtOnce)
{
    // This style starts the test program afresh for the child instead of going on in a bare fork,
    // which matters in a process that has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int signal = GetParam().signal;
    EXPECT_EXIT(
        {
            // The child ran its own SetUp and ends before TearDown.
            std::filesystem::remove_all(folder);
            display::Options options;
            options.control_socket = false;
            display::Start(options);
            std::raise(signal);
            std::raise(signal);
            std::abort(); // not reached
        },
        ::testing::ExitedWithCode(128 + signal), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, CloseSignalTest,
    ::testing::Values(SignalCase { "SIGTERM", SIGTERM }, SignalCase { "SIGINT", SIGINT }), velka::test::ParamName());

// A close asked before the program's loop runs (SIGTERM in its first
// moments, its queue full of what the start-up posted) is not lost: the loop
// that runs next ends on it, and a modal loop passes it on to the one after.
struct EarlyCloseCase {
    const char* name;
    bool modal;
};

class EarlyCloseTest : public DisplayTest, public ::testing::WithParamInterface<EarlyCloseCase> { };

TEST_P(EarlyCloseTest, EndsTheLoopThatRunsNext)
{
    display::Options options;
    options.control_socket = false;
    display::Start(options);
    // Posts until the queue refuses more, so the close request cannot count on a free place in it.
    while (PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0)) { }
    {
        // Gone before the dialog, whose window the bus thread traces.
        TraceRecorder traces;
        std::raise(SIGTERM);
        // The request is handled on another thread. Waiting for its trace makes sure that it came
        // before the loops below start.
        WaitUntil([&] { return traces.count("close requested, no main window") > 0; });
    }
    MSG msg;
    if (GetParam().modal) {
        constexpr UINT kTemplate = 950;
        RegisterDialogTemplate(
            DialogTemplate { kTemplate, WS_POPUP, 0, 0, 100, 50, u"early", u"MS Sans Serif", 8, {} });
        // Static, because the timer takes a plain function pointer and a lambda that captured the
        // dialog would not convert to one.
        static CDialog* dialog = nullptr;
        CDialog modal(kTemplate);
        dialog = &modal;
        // Only a bound: a quit that never comes would leave the loop waiting.
        const UINT_PTR bound = SetTimer(nullptr, 0, static_cast<UINT>(CaseBudgetLeft().count()),
            [](HWND, UINT, UINT_PTR, DWORD) { dialog->EndDialog(IDOK); });
        EXPECT_EQ(modal.DoModal(), IDCANCEL);
        KillTimer(nullptr, bound);
    }
    bool quit = false;
    // Works through the queued WM_APP messages until the quit turns up. PeekMessageW does not
    // wait, so a lost quit ends the loop with `quit` false. In the modal case the dialog's loop
    // has already met the quit, and finding it here proves that it was passed on.
    while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        quit = msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

INSTANTIATE_TEST_SUITE_P(Loops, EarlyCloseTest,
    ::testing::Values(EarlyCloseCase { "Plain", false }, EarlyCloseCase { "Modal", true }), velka::test::ParamName());

TEST_F(DisplayTest, Sigusr1WritesASnapshot)
{
    display::Options options;
    options.control_socket = false;
    display::Start(options);
    HWND small = MakePlainWindow(u"small", RECT { 0, 0, 20, 20 }, true, kRed);
    // The window has to be painted before the signal, so that its red is there to be saved.
    PumpUntilIdle();
    std::raise(SIGUSR1);
    // A signal carries no file name, so the snapshot names itself after the process id and a
    // number.
    auto expected = folder / ("velka-" + std::to_string(GetCurrentProcessId()) + "-1.png");
    // The picture is written on its own time after the signal, and it is read as soon as the name
    // exists.
    WaitUntil([&] { return std::filesystem::exists(expected); });
    gfx::Surface read;
    ASSERT_TRUE(display::ReadPng(expected.string(), &read));
    EXPECT_EQ(read.At(5, 5), PixelOf(kRed));
    DestroyWindow(small);
}

TEST_F(DisplayTest, ReadPngRefusesWhatIsNotAPng)
{
    // Filled with a known colour, so that a failed read which changed the size or the pixels would
    // show.
    gfx::Surface surface(2, 2, 0x123456);
    EXPECT_FALSE(display::ReadPng((folder / "missing.png").string(), &surface));
    auto junk = folder / "junk.png";
    std::FILE* file = std::fopen(junk.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // A correct PNG signature followed by plain text: looking at the first eight bytes alone is
    // not enough to refuse it.
    std::fputs("\x89PNG\r\n\x1a\nnot really", file);
    std::fclose(file);
    EXPECT_FALSE(display::ReadPng(junk.string(), &surface));
    EXPECT_EQ(surface.width, 2); // untouched
    EXPECT_EQ(surface.At(1, 1), 0x123456u);
}

TEST(ControlProtocol, ParsesEachCommand)
{
    struct Case {
        const char* line;
        display::ControlCommand::Kind kind;
        int x, y, hold;
        const char* file;
    };
    using Kind = display::ControlCommand::Kind;
    // Blanks, tabs and a trailing carriage return around words do not count, and quotes may
    // enclose a word, even the command or a number. Inside quotes a backslash keeps the next
    // character: the line's "q\"\\.png" names the file q"\.png. Two dots within a name are
    // allowed, unlike a "../" step.
    const Case cases[] = {
        { "touch 720 32", Kind::Touch, 720, 32, 0, "" },
        { "  touch\t0 479 --hold 3000\r", Kind::Touch, 0, 479, 3000, "" },
        { "press 799 0", Kind::Press, 799, 0, 0, "" },
        { "release", Kind::Release, 0, 0, 0, "" },
        { "list", Kind::List, 0, 0, 0, "" },
        { "snapshot", Kind::Snapshot, 0, 0, 0, "" },
        { "snapshot /tmp/a..b.png", Kind::Snapshot, 0, 0, 0, "/tmp/a..b.png" },
        { "snapshot \"my shots/a b.png\"", Kind::Snapshot, 0, 0, 0, "my shots/a b.png" },
        { "snapshot \"q\\\"\\\\.png\"", Kind::Snapshot, 0, 0, 0, "q\"\\.png" },
        { "\"touch\" 1 \"2\"", Kind::Touch, 1, 2, 0, "" },
    };
    for (const auto& c : cases) {
        // A new command per line, so fields that a line does not set are checked at their defaults
        // and not at the previous line's values.
        display::ControlCommand command;
        std::string error;
        ASSERT_TRUE(display::ParseControlLine(c.line, &command, &error)) << c.line << ": " << error;
        EXPECT_EQ(command.kind, c.kind) << c.line;
        EXPECT_EQ(command.x, c.x) << c.line;
        EXPECT_EQ(command.y, c.y) << c.line;
        EXPECT_EQ(command.hold_ms, c.hold) << c.line;
        EXPECT_EQ(command.file, c.file) << c.line;
    }
}

TEST(ControlProtocol, LineReaderSplitsAndRefusesOverlongLines)
{
    display::ControlLineReader reader;
    std::string line;
    reader.Feed("li", 2);
    EXPECT_EQ(reader.Next(&line), display::ControlLineReader::Result::NeedMore);
    // Completes "list" and leaves "to" in the reader as the start of the next line.
    reader.Feed("st\nto", 5);
    ASSERT_EQ(reader.Next(&line), display::ControlLineReader::Result::Line);
    EXPECT_EQ(line, "list");
    EXPECT_EQ(reader.Next(&line), display::ControlLineReader::Result::NeedMore);
    // Together with the "to" still held this makes exactly kMaxControlLine characters, the longest
    // line accepted; the newline is not counted.
    std::string exactly(display::kMaxControlLine - 2, 'a');
    reader.Feed(exactly.data(), exactly.size());
    reader.Feed("\n", 1);
    EXPECT_EQ(reader.Next(&line), display::ControlLineReader::Result::Line);
    // One character too many, and no newline: the reader refuses the line without waiting for its
    // end.
    std::string longer(display::kMaxControlLine + 1, 'b');
    reader.Feed(longer.data(), longer.size());
    EXPECT_EQ(reader.Next(&line), display::ControlLineReader::Result::TooLong);
}

}
