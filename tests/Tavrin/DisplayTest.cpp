// The main dialog's display types, auto-hide, touches, shell messages and
// key handling, in this process: what the peer "RuDu" receives, where the
// window is, and what the drawing object is told.
#include "tests/Tavrin/DisplayFixture.h"

#include "CEDLLCommonFiles/KAZNOK7DLL.h"

#include <atomic>
#include <climits>
#include <mutex>
#include <utility>
#include <vector>

using namespace velka::test;

namespace {

constexpr RECT kFullRect = MakeRect(0, -48, 800, 528);
constexpr RECT kHiddenRect = MakeRect(0, 480, 800, 480);
constexpr RECT kBottomBar = MakeRect(0, 432, 800, 48);
constexpr RECT kTopBar = MakeRect(0, 0, 800, 48);

class TavrinDisplayTest : public DisplayTestBase {
protected:
    // Brings the overlay to a display type from wherever it is.
    void Become(int type)
    {
        switch (type) {
        case DISPLAY_FULL:
            dialog.ShowFull(0);
            break;
        case DISPLAY_HIDDEN:
            dialog.HideDisplay();
            break;
        default:
            dialog.ShowBar(type, 0);
            break;
        }
        Settle();
    }
    void ExpectWindow(int type, const char* label)
    {
        const RECT expected = type == DISPLAY_FULL ? kFullRect
            : type == DISPLAY_HIDDEN               ? kHiddenRect
            : dialog.GetBarAtTop() == 1            ? kTopBar
                                                   : kBottomBar;
        EXPECT_EQ(WindowRect(), expected) << label;
        EXPECT_EQ(IsWindowVisible(dialog.m_hWnd) != FALSE, type != DISPLAY_HIDDEN) << label;
        EXPECT_EQ(dialog.GetDisplayType(), type) << label;
        EXPECT_EQ(g_DrawMain.GetDisplayType(), type) << label;
    }
};

TEST_F(TavrinDisplayTest, StartUpAnnouncesTheHiddenOverlayOnce)
{
    Texts atStart;
    Run([&] { atStart = peer.Texts(); });
    EXPECT_EQ(atStart, (Texts { "popup 0 -1", "notice" }));
    EXPECT_EQ(peer.BadNotices(), 0);
}

TEST_F(TavrinDisplayTest, EveryTransitionAnnouncesAsTheTableSays)
{
    struct Case {
        int from;
        int to;
        Texts expected;
    };
    const Case cases[] = {
        { DISPLAY_HIDDEN, DISPLAY_FULL, { "popup 1 -1" } },
        { DISPLAY_AHU_BAR, DISPLAY_FULL, { "popup 1 -1" } },
        { DISPLAY_AUDIO_BAR, DISPLAY_FULL, { "popup 1 -1" } },
        { DISPLAY_FULL, DISPLAY_FULL, {} },
        { DISPLAY_FULL, DISPLAY_AHU_BAR, { "popup 0 0", "notice" } },
        { DISPLAY_HIDDEN, DISPLAY_AHU_BAR, { "popup 0 0", "notice" } },
        { DISPLAY_FULL, DISPLAY_AUDIO_BAR, { "popup 0 1", "notice" } },
        { DISPLAY_HIDDEN, DISPLAY_AUDIO_BAR, { "popup 0 1", "notice" } },
        { DISPLAY_AHU_BAR, DISPLAY_AUDIO_BAR, {} },
        { DISPLAY_AUDIO_BAR, DISPLAY_AHU_BAR, {} },
        { DISPLAY_AHU_BAR, DISPLAY_AHU_BAR, {} },
        { DISPLAY_AUDIO_BAR, DISPLAY_AUDIO_BAR, {} },
        { DISPLAY_FULL, DISPLAY_HIDDEN, { "popup 1 -1", "notice" } },
        { DISPLAY_HIDDEN, DISPLAY_HIDDEN, { "popup 0 -1", "notice" } },
        { DISPLAY_AHU_BAR, DISPLAY_HIDDEN, { "popup 0 -1", "notice" } },
        { DISPLAY_AUDIO_BAR, DISPLAY_HIDDEN, { "popup 0 -1", "notice" } },
    };
    Run([&] {
        for (const Case& c : cases) {
            const std::string label = std::to_string(c.from) + " -> " + std::to_string(c.to);
            Become(c.from);
            peer.Clear();
            Become(c.to);
            EXPECT_EQ(peer.Texts(), c.expected) << label;
            ExpectWindow(c.to, label.c_str());
        }
        // Bars at the top once the flag says so.
        Become(DISPLAY_AHU_BAR);
        Touch(760, 440); // the move button of the bottom bar
        EXPECT_EQ(WindowRect(), kTopBar);

        // Refusals: not allowed, and a long press being timed.
        Become(DISPLAY_HIDDEN);
        PostMessageW(dialog.m_hWnd, WM_SH_VELKADISPLAY, 0, 0);
        Settle();
        peer.Clear();
        for (int type : { DISPLAY_FULL, DISPLAY_AHU_BAR, DISPLAY_AUDIO_BAR })
            Become(type);
        EXPECT_EQ(peer.Texts(), Texts {});
        ExpectWindow(DISPLAY_HIDDEN, "not allowed");
        PostMessageW(dialog.m_hWnd, WM_SH_VELKADISPLAY, 1, 0);
        Settle();

        Become(DISPLAY_FULL);
        platform::display::Touch(POINT { 150, 112 }, true); // the long-press area on the clock screen
        Settle();
        ASSERT_EQ(dialog.GetLongPress(), 1);
        peer.Clear();
        Become(DISPLAY_AUDIO_BAR);
        Become(DISPLAY_AHU_BAR);
        EXPECT_EQ(peer.Texts(), Texts {});
        ExpectWindow(DISPLAY_FULL, "long press");
        platform::display::Touch(POINT { 150, 112 }, false);
        Settle();
    });
    EXPECT_EQ(peer.BadNotices(), 0);
}

// Shown from another thread (the bridge's), the window may be painted before
// the display operation returns; OnPaint draws by the dialog's type, so the
// last paint of each show is by the new one.
TEST_F(TavrinDisplayTest, TypeIsSetBeforeTheWindowCanBePainted)
{
    std::mutex mutex;
    std::vector<int> painted; // the type as each paint of the current show ends
    std::atomic<HWND> target { nullptr };
    // Read as the paint ends, not as its WM_PAINT arrives: a paint that began
    // under the old type may take the region the show invalidated, and OnPaint
    // reads the type after it took the region.
    OnEndPaint([&](const platform::window::PaintRecord& r) {
        if (r.hwnd != target.load())
            return;
        std::lock_guard lock(mutex);
        painted.push_back(dialog.GetDisplayType());
    });
    const std::pair<int, int> cases[] = {
        { DISPLAY_HIDDEN, DISPLAY_FULL },
        { DISPLAY_HIDDEN, DISPLAY_AHU_BAR },
        { DISPLAY_HIDDEN, DISPLAY_AUDIO_BAR },
        { DISPLAY_AHU_BAR, DISPLAY_FULL },
        { DISPLAY_FULL, DISPLAY_AUDIO_BAR },
    };
    // Every paint still due is painted, and one under way has ended.
    const auto paintAll = [&] {
        ::UpdateWindow(dialog.m_hWnd);
        Settle();
    };
    Run([&] {
        target = dialog.m_hWnd;
        for (int round = 0; round < 10; ++round)
            for (const auto& [from, to] : cases) {
                Become(from);
                paintAll();
                {
                    std::lock_guard lock(mutex);
                    painted.clear();
                }
                Become(to);
                paintAll();
                std::lock_guard lock(mutex);
                ASSERT_FALSE(painted.empty()) << from << " -> " << to;
                EXPECT_EQ(painted.back(), to) << from << " -> " << to;
            }
    });
    OnEndPaint(nullptr);
}

TEST_F(TavrinDisplayTest, AutoHideFollowsTheSettingsFileAtEachShow)
{
    struct Case {
        const char* file;
        DWORD period;
        int indicator;
    };
    const Case cases[] = {
        { "0\r\n0\r\n0\r\n0\r\n", 3000, 0 },
        { "1\r\n0\r\n0\r\n0\r\n", 5000, 1 },
        { "2\r\n0\r\n0\r\n0\r\n", 7000, 2 },
        { "3\r\n0\r\n0\r\n0\r\n", 0, 3 },
        // Out of range: the default 5 s, and the indicator shows it.
        { "7\r\n0\r\n0\r\n0\r\n", 5000, 1 },
        { "-5\r\n0\r\n0\r\n0\r\n", 5000, 1 },
        { "2147483647\r\n0\r\n0\r\n0\r\n", 5000, 1 },
    };
    Run([&] {
        for (const Case& c : cases) {
            for (int type : { DISPLAY_FULL, DISPLAY_AUDIO_BAR }) {
                Become(DISPLAY_HIDDEN);
                g_DrawMain.SetAutoHideIndicator(1);
                WriteSettings(c.file);
                Become(type);
                EXPECT_EQ(AutoHidePeriod(), c.period) << c.file;
                EXPECT_EQ(g_DrawMain.GetAutoHideIndicator(), c.indicator) << c.file;
                peer.Clear();
                if (c.period == 0) {
                    platform::window::test::AdvanceClock(60000);
                    Settle();
                    EXPECT_EQ(dialog.GetDisplayType(), type) << c.file;
                    continue;
                }
                platform::window::test::AdvanceClock(c.period - 1);
                Settle();
                EXPECT_EQ(dialog.GetDisplayType(), type) << c.file;
                ExpireAutoHide(1);
                EXPECT_EQ(dialog.GetDisplayType(), DISPLAY_HIDDEN) << c.file;
                EXPECT_EQ(peer.Texts(), (Texts { type == DISPLAY_FULL ? "popup 1 -1" : "popup 0 -1", "notice" }))
                    << c.file;
                EXPECT_EQ(AutoHidePeriod(), 0u);
            }
        }
        // A value outside 0..3 was taken as 1: the next timer-button touch
        // moves on from there.
        Become(DISPLAY_FULL);
        Touch(50, 40);
        EXPECT_EQ(dialog.GetAutoHide(), 2);
        EXPECT_EQ(SettingsText().substr(0, 3), "2\r\n");
        EXPECT_EQ(AutoHidePeriod(), 7000u);

        // The key hold and the shell hold keep the overlay up.
        WriteSettings("0\r\n0\r\n0\r\n0\r\n");
        Become(DISPLAY_HIDDEN);
        dialog.OnKeyEvent(4, 0);
        Settle();
        EXPECT_EQ(dialog.GetDisplayType(), DISPLAY_FULL);
        EXPECT_EQ(AutoHidePeriod(), 0u);
        dialog.ShowAudioBar(0);
        EXPECT_EQ(AutoHidePeriod(), 0u);
        Become(DISPLAY_HIDDEN);
        PostMessageW(dialog.m_hWnd, WM_SH_VELKASHOW, 1, 0);
        Settle();
        EXPECT_EQ(dialog.GetDisplayType(), DISPLAY_FULL);
        EXPECT_EQ(AutoHidePeriod(), 0u);
        platform::window::test::AdvanceClock(60000);
        Settle();
        EXPECT_EQ(dialog.GetDisplayType(), DISPLAY_FULL);
        // A hide ends the hold: the next show counts down again.
        Become(DISPLAY_HIDDEN);
        Become(DISPLAY_FULL);
        EXPECT_EQ(AutoHidePeriod(), 3000u);

        // Reading screens stay up on the full screen and the audio bar only.
        SetMode(AUDIO_MODE_USB_LIST);
        Become(DISPLAY_HIDDEN);
        Become(DISPLAY_FULL);
        EXPECT_EQ(AutoHidePeriod(), 0u);
        Become(DISPLAY_AHU_BAR);
        EXPECT_EQ(AutoHidePeriod(), 3000u);
        dialog.UpdateAutoHideForMode(AUDIO_MODE_USB_LIST);
        EXPECT_EQ(AutoHidePeriod(), 3000u);
        Become(DISPLAY_AUDIO_BAR);
        EXPECT_EQ(AutoHidePeriod(), 0u);
    });
}

TEST_F(TavrinDisplayTest, TouchesAsTheirAreasSay)
{
    struct Case {
        const char* name;
        int mode;
        int from;
        bool notice; // the firmware notice is up
        POINT screen;
        Texts expected;
        int to;
    };
    // Full screen points are screen coordinates: the window sits at y -48.
    const Case cases[] = {
        { "hide button", AUDIO_MODE_RADIO, DISPLAY_FULL, false, { 720, 32 }, { "popup 1 -1", "notice" },
            DISPLAY_HIDDEN },
        { "hide button, left edge", AUDIO_MODE_RADIO, DISPLAY_FULL, false, { 699, 13 }, { "popup 1 -1", "notice" },
            DISPLAY_HIDDEN },
        { "right of the hide button", AUDIO_MODE_RADIO, DISPLAY_FULL, false, { 794, 32 }, { "notice" }, DISPLAY_FULL },
        { "below the hide button", AUDIO_MODE_RADIO, DISPLAY_FULL, false, { 720, 64 }, { "notice" }, DISPLAY_FULL },
        { "hide button in setup", AUDIO_MODE_SETUP, DISPLAY_FULL, false, { 720, 32 }, {}, DISPLAY_FULL },
        { "audio area", AUDIO_MODE_RADIO, DISPLAY_FULL, false, { 150, 112 }, { "popup 0 1", "notice", "notice" },
            DISPLAY_AUDIO_BAR },
        { "audio area in setup", AUDIO_MODE_SETUP, DISPLAY_FULL, false, { 400, 200 }, { "notice" }, DISPLAY_FULL },
        { "climate area", AUDIO_MODE_RADIO, DISPLAY_FULL, false, { 400, 402 }, { "popup 0 0", "notice", "notice" },
            DISPLAY_AHU_BAR },
        { "climate area in setup", AUDIO_MODE_SETUP, DISPLAY_FULL, false, { 400, 402 },
            { "popup 0 0", "notice", "notice" }, DISPLAY_AHU_BAR },
        { "empty spot", AUDIO_MODE_RADIO, DISPLAY_FULL, false, { 400, 52 }, { "notice" }, DISPLAY_FULL },
        { "firmware button without notice", AUDIO_MODE_RADIO, DISPLAY_FULL, false, { 400, 250 },
            { "popup 0 1", "notice", "notice" }, DISPLAY_AUDIO_BAR },
        { "firmware button without notice in setup", AUDIO_MODE_SETUP, DISPLAY_FULL, false, { 400, 250 }, { "notice" },
            DISPLAY_FULL },
        { "bar hide", AUDIO_MODE_RADIO, DISPLAY_AUDIO_BAR, false, { 30, 440 }, { "popup 0 -1", "notice" },
            DISPLAY_HIDDEN },
        { "bar hide, last column", AUDIO_MODE_RADIO, DISPLAY_AHU_BAR, false, { 64, 440 }, { "popup 0 -1", "notice" },
            DISPLAY_HIDDEN },
        { "bar enlarge", AUDIO_MODE_RADIO, DISPLAY_AHU_BAR, false, { 65, 440 }, { "popup 1 -1" }, DISPLAY_FULL },
        { "bar enlarge, right of move", AUDIO_MODE_RADIO, DISPLAY_AUDIO_BAR, false, { 795, 470 }, { "popup 1 -1" },
            DISPLAY_FULL },
        { "bar move", AUDIO_MODE_RADIO, DISPLAY_AUDIO_BAR, false, { 760, 440 }, {}, DISPLAY_AUDIO_BAR },
    };
    Run([&] {
        for (const Case& c : cases) {
            SetMode(c.mode);
            Become(DISPLAY_HIDDEN);
            Become(c.from);
            g_DrawMain.SetFirmwareNotice(c.notice ? 1 : 0);
            peer.Clear();
            Touch(c.screen.x, c.screen.y);
            EXPECT_EQ(peer.Texts(), c.expected) << c.name;
            EXPECT_EQ(dialog.GetDisplayType(), c.to) << c.name;
        }
        EXPECT_EQ(dialog.GetBarAtTop(), 1);
        EXPECT_EQ(WindowRect(), kTopBar);
        EXPECT_EQ(g_DrawMain.GetBarPosition(), 1);
        EXPECT_EQ(SettingsText().substr(3, 3), "1\r\n");
        // The member keeps the move: a save without a reload in between (a
        // key-held show does not read the file) does not undo it.
        Touch(30, 10);
        dialog.OnKeyEvent(4, 0);
        Settle();
        ASSERT_EQ(dialog.GetKeyHold(), 1);
        Touch(50, 40);
        EXPECT_EQ(SettingsText().substr(0, 6), "2\r\n1\r\n");
        // The timer button cycles 2, 3, 0, 1, saved and shown each time.
        Become(DISPLAY_HIDDEN);
        Become(DISPLAY_FULL);
        for (const char* expected : { "3\r\n1", "0\r\n1", "1\r\n1", "2\r\n1" }) {
            Touch(50, 40);
            EXPECT_EQ(SettingsText().substr(0, 4), std::string(expected).substr(0, 4));
            EXPECT_EQ(g_DrawMain.GetAutoHideIndicator(), expected[0] - '0');
            EXPECT_EQ(AutoHidePeriod(), expected[0] == '3' ? 0u : 1000u * (3 + 2 * (expected[0] - '0')));
        }
        // Moved back down, at the bottom again.
        Become(DISPLAY_AHU_BAR);
        Touch(760, 10);
        EXPECT_EQ(WindowRect(), kBottomBar);
        EXPECT_EQ(SettingsText().substr(3, 3), "0\r\n");
    });
    EXPECT_EQ(peer.BadNotices(), 0);
}

TEST_F(TavrinDisplayTest, LongPressOpensTheSystemControlAfterThreeSeconds)
{
    Run([&] {
        SetMode(AUDIO_MODE_OFF);
        Become(DISPLAY_FULL);
        // Released after a second: the auto-hide starts again, nothing else.
        platform::display::Touch(POINT { 150, 112 }, true);
        Settle();
        EXPECT_EQ(dialog.GetLongPress(), 1);
        EXPECT_NE(dialog.GetLongPressTimer(), 0u);
        platform::window::test::AdvanceClock(1000);
        Settle();
        peer.Clear();
        platform::display::Touch(POINT { 150, 112 }, false);
        Settle();
        EXPECT_EQ(dialog.GetLongPress(), 0);
        EXPECT_EQ(dialog.GetLongPressTimer(), 0u);
        EXPECT_EQ(AutoHidePeriod(), 5000u);
        EXPECT_EQ(SystemControl(), nullptr);
        EXPECT_EQ(peer.Texts(), Texts {});

        // Held for three seconds: the dialog, shows refused while it runs.
        std::filesystem::remove(SettingsPath());
        platform::display::Touch(POINT { 150, 112 }, true);
        Settle();
        platform::window::test::AdvanceClock(3000);
        HWND control = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (control = SystemControl()) != nullptr; }, CaseBudgetLeft()));
        EXPECT_EQ(AutoHidePeriod(), 0u);
        peer.Clear();
        dialog.ShowAudioBar(0);
        dialog.HideDisplay(); // hiding still works
        dialog.ShowFull(0);
        peer.Sync();
        EXPECT_EQ(peer.Texts(), (Texts { "popup 1 -1", "notice" }));
        ClickDlgItem(control, IDCANCEL);
        ASSERT_TRUE(WaitUntil([&] { return SystemControl() == nullptr; }, CaseBudgetLeft()));
        Settle();
        EXPECT_EQ(dialog.GetLongPress(), 0);
        EXPECT_EQ(SettingsText(), "1\r\n0\r\n0\r\n0\r\n");
        EXPECT_EQ(AutoHidePeriod(), 5000u); // re-armed whatever is shown
        platform::display::Touch(POINT { 150, 112 }, false);
        Settle();
        EXPECT_EQ(dialog.GetLongPress(), 0);

        // The firmware notice's button opens it too, and clears the notice.
        SetMode(AUDIO_MODE_RADIO);
        Become(DISPLAY_FULL);
        g_DrawMain.SetFirmwareNotice(1);
        peer.Clear();
        platform::display::Touch(POINT { 400, 250 }, true);
        ASSERT_TRUE(WaitUntil([&] { return (control = SystemControl()) != nullptr; }, CaseBudgetLeft()));
        ClickDlgItem(control, IDCANCEL);
        ASSERT_TRUE(WaitUntil([&] { return SystemControl() == nullptr; }, CaseBudgetLeft()));
        platform::display::Touch(POINT { 400, 250 }, false);
        Settle();
        EXPECT_FALSE(g_DrawMain.IsFirmwareNoticeShown());
        EXPECT_EQ(dialog.GetDisplayType(), DISPLAY_FULL);
        EXPECT_EQ(peer.Texts(), Texts {});
        EXPECT_EQ(AutoHidePeriod(), 5000u);
    });
}
}
