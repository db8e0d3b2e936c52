// The SDL output under SDL_VIDEODRIVER=offscreen (or dummy): frames follow the
// paints, the left button touches, quitting closes the main window, and
// without a usable display (SDL's offscreen driver unasked is none) the
// program runs headless. On a private X server: the server ended under the
// window closes the program as closing the window does.
#include "platform/window/Display.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace velka::test;

// The video drivers SDL loads keep allocations of their own until exit (and
// are unloaded by then, so they cannot be suppressed by name).
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

namespace display = platform::display;
namespace window = platform::window;

constexpr RECT kFullScreen { 0, -48, 800, 480 };

class SdlDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("SDL_VIDEODRIVER")) // CI may choose its own
            m_driver.emplace("SDL_VIDEODRIVER", driver);
        display::Options options;
        options.backend = "sdl";
        options.control_socket = false;
        options.close_signals = false;
        if (display::Start(options) != display::Backend::Sdl)
            GTEST_SKIP() << "no SDL video driver here";
    }
    void TearDown() override { display::Stop(); }
    const char* driver = "offscreen";
    std::optional<velka::test::ScopedEnv> m_driver;
    WindowRecorder recorder;
};

TEST_F(SdlDisplayTest, PaintsReachTheWindowAndButtonsTouch)
{
    HWND full = MakePlainWindow(u"full", kFullScreen, true);
    window::SetMainWindow(full);
    unsigned before = display::FramesShown();
    PumpUntilIdle(); // paints, which asks for a frame
    WaitUntil([&] { return display::FramesShown() > before; });

    ASSERT_TRUE(display::test::InjectButton(POINT { 720, 32 }, true));
    ASSERT_TRUE(display::test::InjectButton(POINT { 720, 32 }, false));
    ASSERT_TRUE(display::test::InjectQuit());
    std::vector<MSG> got;
    MSG msg;
    while (got.size() < 3 && GetMessageW(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONUP || msg.message == WM_CLOSE)
            got.push_back(msg);
        else
            DispatchMessageW(&msg);
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), 720);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), 80);
    EXPECT_EQ(got[1].message, WM_LBUTTONUP);
    EXPECT_EQ(got[2].message, WM_CLOSE);
    EXPECT_EQ(got[2].hwnd, full);
    DestroyWindow(full);
}

// The times the process's threads have gone to sleep so far.
long ProcessSleeps()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// With nothing to show and nothing touched, the output's thread sleeps: it
// does not look for events every millisecond.
TEST_F(SdlDisplayTest, AnIdleOutputSleeps)
{
    HWND full = MakePlainWindow(u"full", kFullScreen, true);
    unsigned before = display::FramesShown();
    PumpUntilIdle();
    WaitUntil([&] { return display::FramesShown() > before; });
    Sleep(100); // the frame's last steps
    const long sleeps = ProcessSleeps();
    Sleep(300); // a millisecond's polling would wake 300 times meanwhile
    EXPECT_LE(ProcessSleeps() - sleeps, 10);
    DestroyWindow(full);
}

// A driver asked for that is not there; none asked for and no display, where
// SDL falls back to its offscreen driver.
TEST(SdlFallback, WithoutADisplayItRunsHeadless)
{
    for (const char* asked : { "no-such-driver", static_cast<const char*>(nullptr) }) {
        SCOPED_TRACE(asked ? asked : "SDL_VIDEODRIVER unset");
        const auto driver = asked ? ScopedEnv("SDL_VIDEODRIVER", asked) : ScopedEnv("SDL_VIDEODRIVER", nullptr);
        const ScopedEnv x11("DISPLAY", nullptr);
        const ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        TraceRecorder traces;
        display::Options options;
        options.backend = "sdl";
        options.control_socket = false;
        options.close_signals = false;
        EXPECT_EQ(display::Start(options), display::Backend::Headless);
        EXPECT_EQ(traces.count("running headless"), 1);
        EXPECT_FALSE(display::test::InjectQuit());
        display::Stop();
    }
}

// A program with its window on a private X server whose server ends under
// it: the output's thread meets the loss, the main window gets WM_CLOSE and
// the program ends from its main thread. Runs in a process of its own (the
// lost display stays lost there); its exit status says how far it came.
[[noreturn]] void EndWhenTheXServerGoes(bool repainting)
{
    platform::SetTraceCapture([](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    });
    XServer x;
    if (x.display() < 0)
        std::_Exit(3);
    const ScopedEnv name("DISPLAY", x.name());
    const ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    display::Options options;
    options.backend = "sdl";
    options.control_socket = false;
    options.close_signals = false;
    if (display::Start(options) != display::Backend::Sdl)
        std::_Exit(4);
    HWND main = MakePlainWindow(u"main", kFullScreen, true);
    window::SetMainWindow(main);
    PumpUntilIdle();
    WaitUntil([] { return display::FramesShown() > 0; });
    enum : UINT_PTR { kRepaint = 1, kLimit = 2 };
    if (repainting)
        SetTimer(main, kRepaint, 1, nullptr); // a frame pushed each millisecond
    SetTimer(main, kLimit, 100, nullptr);
    x.End();
    const auto deadline = CaseDeadline(CaseBudgetLeft());
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) && !(msg.message == WM_CLOSE && msg.hwnd == main)) {
        if (msg.message == WM_TIMER && msg.wParam == kRepaint)
            InvalidateRect(main, nullptr, FALSE);
        else if (msg.message == WM_TIMER && std::chrono::steady_clock::now() > deadline)
            std::_Exit(5); // no close came
        else
            DispatchMessageW(&msg);
    }
    DestroyWindow(main);
    display::Stop();
    std::exit(0);
}

struct LossCase {
    const char* name;
    bool repainting;
};

class SdlDisplayLossTest : public ::testing::TestWithParam<LossCase> { };

TEST_P(SdlDisplayLossTest, TheXServerGoneClosesTheProgram)
{
    if (!XServer::Installed())
        GTEST_SKIP() << "no Xvfb (tools/setup-deps.sh installs it)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Rounds: where the loss is met (the wait, a frame) varies.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EXIT(EndWhenTheXServerGoes(GetParam().repainting), ::testing::ExitedWithCode(0),
            "DISPLAY : lost the X display :[0-9]+.*DISPLAY : close requested");
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, SdlDisplayLossTest,
    ::testing::Values(LossCase { "Idle", false }, LossCase { "Repainting", true }), ParamName());

}
