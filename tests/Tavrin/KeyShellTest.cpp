// The shell's show and allow messages and the bridge's key records and key
// events, in this process; and key events on a bridge-like thread against
// touches and shell messages on the UI thread.
#include "tests/Tavrin/DisplayFixture.h"

#include "CEDLLCommonFiles/KAZNOK7DLL.h"

using namespace velka::test;

namespace {

using Clock = std::chrono::steady_clock;

class TavrinKeyShellTest : public DisplayTestBase {
protected:
    void Hide()
    {
        dialog.HideDisplay();
        Settle();
    }
    void Shell(UINT message, WPARAM wParam)
    {
        PostMessageW(dialog.m_hWnd, message, wParam, 0);
        Settle();
    }
    static KeyRecordInfo Key(int type, int code, int kind, int value = 0)
    {
        KeyRecordInfo record;
        record.KeyType = type;
        record.KeyCode = code;
        record.KeyKind = kind;
        record.KeyValue = value;
        return record;
    }
};

TEST_F(TavrinKeyShellTest, ShellMessagesShowHideAllowAndForbid)
{
    Run([&] {
        peer.Clear();
        Shell(WM_SH_VELKASHOW, 1);
        EXPECT_EQ(dialog.GetDisplayType(), DISPLAY_FULL);
        EXPECT_EQ(dialog.GetShellHold(), 1);
        EXPECT_EQ(AutoHidePeriod(), 0u);
        Shell(WM_SH_VELKASHOW, 0);
        EXPECT_EQ(dialog.GetDisplayType(), DISPLAY_HIDDEN);
        EXPECT_EQ(dialog.GetShellHold(), 0);
        EXPECT_EQ(peer.Texts(), (Texts { "popup 1 -1", "popup 1 -1", "notice" }));

        // Forbidden: it hides, and no show gets through until it is allowed.
        Shell(WM_SH_VELKASHOW, 1);
        peer.Clear();
        Shell(WM_SH_VELKADISPLAY, 0);
        EXPECT_EQ(dialog.GetDisplayAllowed(), 0);
        Shell(WM_SH_VELKASHOW, 1);
        EXPECT_EQ(dialog.GetShellHold(), 1); // set nonetheless
        dialog.OnKeyEvent(4, 0);
        Touch(400, 200);
        Settle();
        EXPECT_EQ(dialog.GetDisplayType(), DISPLAY_HIDDEN);
        EXPECT_EQ(peer.Texts(), (Texts { "popup 1 -1", "notice" }));

        // Anything but 0 and 1 does nothing.
        peer.Clear();
        for (WPARAM odd : { WPARAM { 2 }, WPARAM { 0xFFFF }, static_cast<WPARAM>(-1) }) {
            Shell(WM_SH_VELKADISPLAY, odd);
            Shell(WM_SH_VELKASHOW, odd);
        }
        EXPECT_EQ(dialog.GetDisplayAllowed(), 0);
        EXPECT_EQ(peer.Texts(), Texts {});

        Shell(WM_SH_VELKADISPLAY, 1);
        Shell(WM_SH_VELKASHOW, 1);
        EXPECT_EQ(dialog.GetDisplayType(), DISPLAY_FULL);
        EXPECT_EQ(peer.Texts(), Texts { "popup 1 -1" });
        // Sent rather than posted, a shell message is not taken.
        SendMessageW(dialog.m_hWnd, WM_SH_VELKASHOW, 0, 0);
        Settle();
        EXPECT_EQ(dialog.GetDisplayType(), DISPLAY_FULL);
    });
}

TEST_F(TavrinKeyShellTest, KeyRecordsByTypeModeCodeAndKind)
{
    struct Case {
        int type, mode, code, kind, value;
        Texts expected;
        int to;
    };
    const Texts none;
    const Texts bar { "popup 0 1", "notice" };
    const Texts full { "popup 1 -1" };
    const int off = AUDIO_MODE_OFF, aux = AUDIO_MODE_AUX, radio = AUDIO_MODE_RADIO;
    const int hidden = DISPLAY_HIDDEN, audioBar = DISPLAY_AUDIO_BAR, fullScreen = DISPLAY_FULL;
    const Case cases[] = {
        { 0, off, 0, 2, 0, { "seekdown 0 0" }, hidden },
        { 0, off, 1, 2, 0, { "seekup 0 0" }, hidden },
        { 0, off, 4, 2, 0, { "volup 0 0" }, hidden },
        { 0, off, 5, 2, 0, { "voldown 0 0" }, hidden },
        { 0, off, 2, 3, 0, full, fullScreen },
        { 0, off, 0x7F02, 3, 0, full, fullScreen }, // the code's low byte counts
        { 0, off, 2, 1, 0, bar, audioBar },
        { 0, off, 3, 9, 0, bar, audioBar },
        { 0, off, 0, 3, 0, none, hidden },
        { 0, off, 5, 1, 0, none, hidden },
        { 0, off, 6, 2, 0, none, hidden },
        { 0, off, 8, 2, 0, none, hidden },
        { 0, off, 200, 2, 0, none, hidden },
        { 0, aux, 0, 2, 0, { "seekdown 0 0" }, hidden },
        { 0, aux, 1, 2, 0, { "seekup 0 0" }, hidden },
        { 0, aux, 5, 2, 0, bar, audioBar },
        { 0, aux, 2, 3, 0, full, fullScreen },
        { 0, aux, 0, 3, 0, bar, audioBar },
        { 0, aux, 0, 7, 0, bar, audioBar },
        { 0, radio, 2, 3, 0, full, fullScreen },
        { 0, radio, 0, 2, 0, bar, audioBar },
        { 0, AUDIO_MODE_SETUP, 0, 2, 0, full, fullScreen },
        { 1, off, 4, 0, 0, { "seekdown 0 0" }, hidden },
        { 1, aux, 3, 0, 0, { "seekup 0 0" }, hidden },
        { 1, radio, 4, 0, 0, bar, audioBar },
        { 1, off, 5, 0, 0, bar, audioBar },
        { 2, off, 8, 0, 0, { "key 1 0" }, hidden },
        { 2, aux, 9, 0, 0, { "key 2 0" }, hidden },
        { 2, off, 6, 0, 0, full, fullScreen },
        { 2, radio, 8, 0, 0, bar, audioBar },
        { 2, off, 7, 0, 0, bar, audioBar },
        { 3, off, 0, 0, 0, { "key 3 0" }, hidden },
        { 3, aux, 1, 0, 0, { "key 4 0" }, hidden },
        { 3, off, 2, 0, 0, { "key 12 0" }, hidden },
        { 3, aux, 7, 0, 0, { "key 14 0" }, hidden },
        { 3, off, 5, 0, 0, bar, audioBar },
        { 3, radio, 0, 0, 0, bar, audioBar },
        { 4, off, 0, 0, 0, { "voldown 0 0" }, hidden },
        { 4, off, 0, 0, 1, { "volup 0 0" }, hidden },
        { 4, off, 0, 0, 2, bar, audioBar },
        { 4, AUDIO_MODE_USB_PLAY, 0, 0, 1, bar, audioBar },
        { 5, off, 0, 2, 0, none, hidden },
        { -1, off, 0, 2, 0, none, hidden },
        { 1000, aux, 0, 2, 0, none, hidden },
    };
    Run([&] {
        // Gates closed: no module accepted, or no library.
        for (bool accepted : { false, true }) {
            dialog.SetModuleAccepted(accepted ? 1 : 0);
            dialog.bridgeLoaded = !accepted;
            peer.Clear();
            for (const Case& c : cases) {
                SetMode(c.mode);
                const KeyRecordInfo record = Key(c.type, c.code, c.kind, c.value);
                dialog.OnKeyRecord(&record);
            }
            peer.Sync();
            EXPECT_EQ(peer.Texts(), none);
            EXPECT_EQ(dialog.GetDisplayType(), DISPLAY_HIDDEN);
        }
        dialog.SetModuleAccepted(1);
        dialog.bridgeLoaded = true;
        for (const Case& c : cases) {
            const std::string label = std::to_string(c.type) + "/" + std::to_string(c.mode) + "/"
                + std::to_string(c.code) + "/" + std::to_string(c.kind) + "/" + std::to_string(c.value);
            SetMode(c.mode);
            Hide();
            peer.Clear();
            const KeyRecordInfo record = Key(c.type, c.code, c.kind, c.value);
            dialog.OnKeyRecord(&record);
            peer.Sync();
            EXPECT_EQ(peer.Texts(), c.expected) << label;
            EXPECT_EQ(dialog.GetDisplayType(), c.to) << label;
        }
        // A toggle that showed the full screen holds it; the same key hides it.
        SetMode(AUDIO_MODE_RADIO);
        Hide();
        const KeyRecordInfo toggle = Key(0, 2, 3);
        dialog.OnKeyRecord(&toggle);
        EXPECT_EQ(dialog.GetKeyHold(), 1);
        EXPECT_EQ(AutoHidePeriod(), 0u);
        peer.Sync();
        peer.Clear();
        dialog.OnKeyRecord(&toggle);
        peer.Sync();
        EXPECT_EQ(peer.Texts(), (Texts { "popup 1 -1", "notice" }));
        EXPECT_EQ(dialog.GetKeyHold(), 0);
        // A bring-up on the full screen keeps it.
        dialog.ShowFull(0);
        peer.Sync();
        peer.Clear();
        const KeyRecordInfo bringUp = Key(0, 0, 2);
        dialog.OnKeyRecord(&bringUp);
        peer.Sync();
        EXPECT_EQ(peer.Texts(), none);
        EXPECT_EQ(dialog.GetDisplayType(), DISPLAY_FULL);
    });
}

TEST_F(TavrinKeyShellTest, KeyEventsHidePauseThenBroadcast)
{
    struct Case {
        int type;
        bool shown;
        Texts expected;
        bool pause; // between the last display message and the key
    };
    const Case cases[] = {
        { 1, true, { "popup 1 -1", "notice", "key 1 0" }, true },
        { 1, false, { "key 1 0" }, false },
        { 3, true, { "popup 1 -1", "notice", "key 2 0" }, true },
        { 3, false, { "key 2 0" }, false },
        { 5, true, { "popup 1 -1", "notice", "key 13 0" }, true },
        { 5, false, { "key 13 0" }, true },
        { 4, false, { "popup 1 -1" }, false },
        { 4, true, { "popup 1 -1", "notice" }, false },
        { 6, true, {}, false },
        { 0, true, {}, false },
    };
    Run([&] {
        for (const Case& c : cases) {
            const std::string label = std::to_string(c.type) + (c.shown ? " shown" : " hidden");
            if (c.shown)
                dialog.ShowFull(0);
            else
                dialog.HideDisplay();
            Settle();
            peer.Clear();
            const int pausesBefore = dialog.GetKeyPauseCount();
            const auto start = Clock::now();
            dialog.OnKeyEvent(c.type, 0);
            const auto took = Clock::now() - start;
            peer.Sync();
            EXPECT_EQ(peer.Texts(), c.expected) << label;
            // Counted, not timed: a loaded machine may take 500 ms without a pause.
            EXPECT_EQ(dialog.GetKeyPauseCount() - pausesBefore, c.pause ? 1 : 0) << label;
            if (c.pause) {
                EXPECT_GE(took, 500ms) << label;
            }
            const auto events = peer.Events();
            if (c.pause && events.size() >= 2 && c.shown) {
                EXPECT_GE(events.back().at - events[events.size() - 2].at, 500ms) << label;
            }
            // Any flag but 0: nothing at all.
            peer.Clear();
            for (int flag : { 1, -1, 2 })
                dialog.OnKeyEvent(c.type, flag);
            peer.Sync();
            EXPECT_EQ(peer.Texts(), Texts {}) << label;
        }
        peer.Clear();
        dialog.OnKeyEvent(2, 0);
        dialog.OnKeyEvent(2, 0);
        peer.Sync();
        EXPECT_EQ(peer.Texts(), (Texts { "lcd 0 0", "lcd 1 0" }));
        EXPECT_EQ(dialog.GetLCDState(), 1);
    });
}

TEST_F(TavrinKeyShellTest, TouchesAndShellGoOnDuringAKeyPause)
{
    Run([&] {
        SetMode(AUDIO_MODE_RADIO);
        dialog.ShowFull(0);
        Settle();
        peer.Clear();
        std::thread bridge([&] { dialog.OnKeyEvent(5, 0); });
        EXPECT_TRUE(WaitUntil([&] { return peer.Texts().size() == 2; }, CaseBudgetLeft()));
        const auto paused = Clock::now();
        Shell(WM_SH_VELKASHOW, 1);
        EXPECT_EQ(dialog.GetDisplayType(), DISPLAY_FULL);
        Touch(720, 32);
        EXPECT_EQ(dialog.GetDisplayType(), DISPLAY_HIDDEN);
        const bool inPause = Clock::now() - paused < 400ms;
        bridge.join();
        peer.Sync();
        if (inPause) { // a very slow run cannot tell
            EXPECT_EQ(
                peer.Texts(), (Texts { "popup 1 -1", "notice", "popup 1 -1", "popup 1 -1", "notice", "key 13 0" }));
        }
    });
}

// The bridge's thread switches the display while the UI thread takes
// touches and shell messages: no race, and the window ends where the
// display type says.
TEST_F(TavrinKeyShellTest, BridgeKeysAgainstTouchesAndShell)
{
    Run([&] {
        dialog.SetModuleAccepted(1);
        std::atomic<bool> stop { false };
        std::thread bridge([&] {
            const KeyRecordInfo toggle = Key(0, 2, 3);
            const KeyRecordInfo bringUp = Key(0, 3, 2);
            for (int i = 0; i < 300; ++i) {
                dialog.OnKeyEvent(4, 0);
                dialog.OnKeyRecord(i % 2 ? &toggle : &bringUp);
                dialog.OnKeyEvent(2, 0);
                if (i % 100 == 0)
                    dialog.OnKeyEvent(1, 0);
            }
            stop = true;
        });
        const POINT points[] = { { 720, 32 }, { 400, 200 }, { 400, 402 }, { 50, 40 }, { 30, 440 }, { 760, 440 },
            { 400, 20 }, { 30, 10 }, { 760, 10 } };
        for (int i = 0; !stop; ++i) {
            const POINT p = points[static_cast<std::size_t>(i) % std::size(points)];
            platform::display::Touch(p, true);
            platform::display::Touch(p, false);
            PostMessageW(dialog.m_hWnd, i % 3 ? WM_SH_VELKASHOW : WM_SH_VELKADISPLAY, (i / 3) % 2, 0);
            if (i % 8 == 0)
                Settle();
        }
        bridge.join();
        PostMessageW(dialog.m_hWnd, WM_SH_VELKADISPLAY, 1, 0);
        Settle();
        const int type = dialog.GetDisplayType();
        RECT rect {};
        ::GetWindowRect(dialog.m_hWnd, &rect);
        EXPECT_EQ(g_DrawMain.GetDisplayType(), type);
        EXPECT_EQ(IsWindowVisible(dialog.m_hWnd) != FALSE, type != DISPLAY_HIDDEN);
        if (type == DISPLAY_FULL)
            EXPECT_EQ(rect, MakeRect(0, -48, 800, 528));
        else if (type == DISPLAY_HIDDEN)
            EXPECT_EQ(rect, MakeRect(0, 480, 800, 480));
        else
            EXPECT_EQ(rect, MakeRect(0, dialog.GetBarAtTop() == 1 ? 0 : 432, 800, 48));
        EXPECT_EQ(peer.BadNotices(), 0);
    });
}

}
