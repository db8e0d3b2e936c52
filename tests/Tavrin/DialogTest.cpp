// The main dialog in this process: start-up state, the refresh timer on a
// manual clock, shut-down, and a start-up without its bitmaps.
#include "Tavrin/TavrinDlg.h"
#include "Tavrin/TavrinGlobals.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "platform/File.h"
#include "platform/Text.h"
#include "platform/process_info/ProcessInfo.h"
#include "platform/registry/Registry.h"
#include "tests/Tavrin/TavrinTestSupport.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace velka::test;
using namespace std::chrono_literals;

namespace {

// Counts what reaches the dialog: refresh timer expiries and invalidations
// of the loading animation.
struct DialogWatch {
    std::atomic<int> animationTimers { 0 };
    std::atomic<int> loadingInvalidations { 0 };
    std::atomic<HWND> dialog { nullptr };

    DialogWatch()
    {
        platform::window::Observers observers;
        observers.on_message = [this](const platform::window::MessageRecord& r) {
            if (r.hwnd == dialog.load() && r.message == WM_TIMER && r.wParam == TIMER_ANIMATION)
                ++animationTimers;
        };
        observers.on_invalidate = [this](const platform::window::InvalidateRecord& r) {
            if (r.hwnd == dialog.load() && r.rect == g_rcLoadingAnimation)
                ++loadingInvalidations;
        };
        platform::window::SetObservers(std::move(observers));
    }
    ~DialogWatch() { platform::window::SetObservers({}); }
};

// The dialog with hooks for the test; what it sees is kept for the checks.
class TestDialog : public CTavrinDlg {
public:
    std::function<void(TestDialog&)> afterInit;
    std::atomic<HWND> window { nullptr };
    std::atomic<bool> ready { false };
    BOOL initResult { FALSE };
    bool visibleAtEnd { true };
    int displayTypeAtEnd { -1 };
    UINT_PTR clockTimerAfterInit { 0 };

    BOOL OnInitDialog() override
    {
        window = m_hWnd;
        initResult = CTavrinDlg::OnInitDialog();
        clockTimerAfterInit = GetClockTimer();
        if (afterInit)
            afterInit(*this);
        ready = true;
        return initResult;
    }
    void OnDestroy() override
    {
        visibleAtEnd = IsWindowVisible();
        displayTypeAtEnd = GetDisplayType();
        CTavrinDlg::OnDestroy();
    }
};

bool RegistryHasApp()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\SORBEL\\APP", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

class TavrinDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTavrinResources();
        // Settings land beside the test program under a name of this test's own.
        platform::test::SetApplicationName(
            std::u16string(u"tavrin-dialog-") + platform::Utf8ToUtf16(std::to_string(std::random_device {}())));
        platform::window::test::UseManualClock(1000);
    }
    void TearDown() override
    {
        platform::window::test::UseRealClock();
        platform::test::SetApplicationName(std::nullopt);
    }
    // Runs the dialog modally here while `drive` runs beside it; then ends it.
    void Run(TestDialog& dialog, const std::function<void(TestDialog&)>& drive)
    {
        RunModal(dialog, [&] {
            watch.dialog = dialog.m_hWnd;
            drive(dialog);
        });
        g_DrawMain.FreeResources();
        std::filesystem::remove(platform::NativePath(dialog.Settings().Path()));
    }

    ScratchDir dir;
    ScopedEnv registry { "VELKA_REGISTRY", dir.file("registry") };
    DialogWatch watch;
};

TEST_F(TavrinDialogTest, StartsHiddenWithClockAndRegistryAndCleansUp)
{
    TestDialog dialog;
    bool registryWhileRunning = false;
    std::string settings;
    Run(dialog, [&](TestDialog& d) {
        registryWhileRunning = RegistryHasApp();
        settings = ReadFileBytes(platform::NativePath(d.Settings().Path()));
    });
    EXPECT_TRUE(dialog.initResult);
    EXPECT_NE(dialog.clockTimerAfterInit, 0u);
    EXPECT_TRUE(registryWhileRunning);
    EXPECT_FALSE(dialog.visibleAtEnd);
    EXPECT_EQ(dialog.displayTypeAtEnd, DISPLAY_HIDDEN);
    EXPECT_EQ(g_DrawMain.GetDisplayType(), DISPLAY_HIDDEN);
    EXPECT_EQ(dialog.GetClockTimer(), 0u);
    EXPECT_FALSE(RegistryHasApp());
    EXPECT_EQ(settings, "1\r\n0\r\n0\r\n0\r\n");
}

TEST_F(TavrinDialogTest, RefreshTimerRearmsWhileLoading)
{
    TestDialog dialog;
    dialog.afterInit = [](TestDialog& d) {
        AudioNormalInfo loading;
        loading.AudioMode = AUDIO_MODE_CD_READING;
        CDisplayData::Store(g_DisplayData.GetAudioNormalInfo(), loading);
        d.StartAnimationTimer();
    };
    Run(dialog, [&](TestDialog&) {
        for (int expiry = 1; expiry <= 2; ++expiry) {
            platform::window::test::AdvanceClock(kAnimationPeriod);
            EXPECT_TRUE(WaitUntil([&] { return watch.loadingInvalidations.load() == expiry; }, CaseBudgetLeft()))
                << expiry;
            // The handler re-arms the timer after the repaint: let it end before the clock moves.
            ::SendMessageW(dialog.m_hWnd, WM_NULL, 0, 0);
        }
        AudioNormalInfo playing;
        playing.AudioMode = AUDIO_MODE_CD_PLAY;
        CDisplayData::Store(g_DisplayData.GetAudioNormalInfo(), playing);
        // One more expiry finds another mode: no repaint, and no timer after it.
        platform::window::test::AdvanceClock(kAnimationPeriod);
        EXPECT_TRUE(WaitUntil([&] { return watch.animationTimers.load() == 3; }, CaseBudgetLeft()));
        platform::window::test::AdvanceClock(kAnimationPeriod * 4);
    });
    EXPECT_EQ(watch.loadingInvalidations.load(), 2);
    EXPECT_EQ(watch.animationTimers.load(), 3);
    CDisplayData::Store(g_DisplayData.GetAudioNormalInfo(), AudioNormalInfo {});
}

TEST_F(TavrinDialogTest, MissingBitmapStopsStartUpAndHides)
{
    ScratchDir copy;
    std::filesystem::copy(TavrinResourceDirectory(), copy.path(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(copy.path() / "456.png");
    platform::gfx::SetResourceDirectory(copy.path().string());
    TraceRecorder traces;
    TestDialog dialog;
    Run(dialog, [&](TestDialog&) { std::this_thread::sleep_for(50ms); });
    EXPECT_FALSE(dialog.initResult);
    EXPECT_EQ(dialog.clockTimerAfterInit, 0u);
    EXPECT_FALSE(dialog.visibleAtEnd);
    EXPECT_FALSE(RegistryHasApp());
    EXPECT_EQ(traces.count("drawing buffers could not be made"), 1);
    platform::gfx::SetResourceDirectory("");
}

}
