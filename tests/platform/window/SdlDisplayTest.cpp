// The SDL output under SDL_VIDEODRIVER=offscreen (or dummy): frames follow the
// paints, the left button touches, quitting closes the main window, and
// without a usable display (SDL's offscreen driver unasked is none) the
// program runs headless.
#include "platform/window/Display.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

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

}
