// The drawing object on a plain window, and the main dialog run modally
// beside a driver thread that stands in for the link thread, with a "RuDu"
// peer recording broadcasts and notices, on a manual timer clock.
#include "CECommonFiles/App/Registry.h"
#include "CECommonFiles/Ipc/RegisteredMessages.h"
#include "CECommonFiles/MemoryDC/DrawingMemoryBuffer.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/BitmapIds.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/Layout.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/VuvazidTextContext.h"
#include "VelkaGUI/VelkaGUIDlg.h"
#include "platform/Text.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Resource.h"
#include "platform/process_info/ProcessInfo.h"
#include "platform/window/Display.h"
#include "platform/window/WindowHooks.h"
#include "tests/support/PeerWindow.h"
#include "tests/support/ProgramTestSupport.h"
#include "tests/support/PtyPort.h"
#include "tests/support/ReadyDialog.h"
#include "tests/support/RunningSimulator.h"
#include "tests/support/Signature.h"
#include "tests/support/WireFrame.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

using namespace velka::test;

namespace {

constexpr const char* kProgram = "VelkaGUI";
constexpr int kTargetHeight = zaziziv::kFullHeight + zaziziv::kTopMargin;

POINT Centre(const RECT& rect) { return POINT { (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 }; }

void UseVelkaResources() { platform::gfx::SetResourceDirectory(ResourceDirectory(kProgram)); }

// The drawing object as the dialog sets it up, painting into a buffer.
class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseVelkaResources();
        CDC* windowDC = owner.GetDC();
        ASSERT_TRUE(target.Create(windowDC, zaziziv::kOverlayWidth, kTargetHeight, kFill));
        owner.ReleaseDC(windowDC);
    }
    void TearDown() override { platform::gfx::SetResourceDirectory(""); }

    void PaintMode(int mode)
    {
        drawing.SetDisplayMode(mode);
        drawing.SetTarget(target.GetDC(), zaziziv::kOverlayWidth, kTargetHeight);
        drawing.Paint();
    }
    platform::gfx::Pixel PixelAt(POINT point)
    {
        auto surface = platform::gfx::SurfaceOfDC(target.GetDC()->GetSafeHdc());
        return surface ? surface->At(point.x, point.y) : 0xFFFFFFFF;
    }
    int IdAt(POINT point) { return DecodeSignature(kProgram, PixelAt(point)).id; }

    static constexpr COLORREF kFill = RGB(1, 2, 3);
    OwnerWindow owner;
    CDrawingMemoryBuffer target;
    VuvazidAudioInfo audio;
    VuvazidAHUInfo ahu;
    VuvazidModuleStatusInfo status;
    CZovazodUdozOzar drawing;
};

TEST_F(DrawingTest, PaintsTheBackgroundOfTheModeAndThePressedKey)
{
    ASSERT_TRUE(drawing.Init(&owner, &audio, &ahu, &status));
    struct Case {
        const char* what;
        int backgroundType;
        BOOL (CZovazodUdozOzar::*press)();
        int mode;
        POINT point;
        int id;
    };
    const Case cases[] = {
        { "full, no key", 1, nullptr, 0, Centre(g_rcKeys[8]), IDB_VELKA_BACKGROUND },
        { "FM pressed", 1, &CZovazodUdozOzar::PressKeyFM, 0, Centre(g_rcKeys[8]), 142 },
        { "key 5, type 1", 1, &CZovazodUdozOzar::PressKey5, 0, Centre(g_rcKeys[4]), 136 },
        { "type 2 background", 2, nullptr, 0, POINT { 400, 50 }, IDB_VELKA_BACKGROUND_ALT }, // above the audio area
        { "key 5, type 2", 2, &CZovazodUdozOzar::PressKey5, 0, Centre(g_rcKeys[6]), 198 },
        { "key 6, type 2", 2, &CZovazodUdozOzar::PressKey6, 0, Centre(g_rcKeys[7]), 199 },
        { "climate bar", 1, nullptr, 1, POINT { 400, 35 }, IDB_VELKA_AHU_BAR_BACKGROUND },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        audio.BackgroundType = c.backgroundType;
        if (c.press)
            (drawing.*c.press)();
        PaintMode(c.mode);
        EXPECT_EQ(IdAt(c.point), c.id);
        drawing.ReleaseKey();
        PaintMode(c.mode);
        EXPECT_EQ(IdAt(c.point),
            c.mode == 1                 ? IDB_VELKA_AHU_BAR_BACKGROUND
                : c.backgroundType == 1 ? IDB_VELKA_BACKGROUND
                                        : IDB_VELKA_BACKGROUND_ALT);
    }
    // The pressed picture sits at the key's corner: its offset counts from there.
    drawing.PressKeyFM();
    PaintMode(0);
    const auto decoded = DecodeSignature(kProgram, PixelAt(POINT { g_rcKeys[8].left + 5, g_rcKeys[8].top + 7 }));
    EXPECT_EQ(decoded.id, 142);
    EXPECT_EQ(decoded.offsetX, 5);
    EXPECT_EQ(decoded.offsetY, 7);
}

TEST_F(DrawingTest, TextContextKeepsTheAlignmentItFound)
{
    CDC* pDC = target.GetDC();
    pDC->SetTextAlign(TA_CENTER);
    {
        CVuvazidTextContext text(pDC, 20, 0, 400, RGB(255, 255, 255));
        EXPECT_EQ(text.GetDC()->GetTextAlign(), static_cast<UINT>(TA_CENTER));
        text.GetDC()->SetTextAlign(TA_RIGHT);
    }
    EXPECT_EQ(pDC->GetTextAlign(), static_cast<UINT>(TA_CENTER));
}

TEST_F(DrawingTest, HiddenModeComposesNothingButStillCopies)
{
    ASSERT_TRUE(drawing.Init(&owner, &audio, &ahu, &status));
    PaintMode(2);
    EXPECT_EQ(PixelAt(POINT { 400, 300 }), 0u); // a fresh buffer, copied as it is
}

// The hidden window is 10x10 (81 high with the margin): painting it is no
// fault, while a shown window that small still is.
TEST_F(DrawingTest, TheHiddenWindowPaintsWithoutADebugCheck)
{
    ASSERT_TRUE(drawing.Init(&owner, &audio, &ahu, &status));
    TraceRecorder trace;
    drawing.SetDisplayMode(2);
    drawing.SetTarget(target.GetDC(), 10, 10 + zaziziv::kTopMargin);
    drawing.Paint();
    EXPECT_EQ(trace.count("DEBUGCHK"), 0);
    drawing.SetDisplayMode(0);
    drawing.SetTarget(target.GetDC(), 10, 10 + zaziziv::kTopMargin);
    EXPECT_EQ(trace.count("DEBUGCHK"), 1);
    drawing.SetTarget(target.GetDC(), zaziziv::kOverlayWidth, kTargetHeight);
}

TEST_F(DrawingTest, FailedInitKeepsNothingAndDrawsNothing)
{
    ScratchDir empty;
    platform::gfx::SetResourceDirectory(empty.path().string());
    InvalidationRecorder invalidations;
    EXPECT_FALSE(drawing.Init(&owner, &audio, &ahu, &status));
    EXPECT_EQ(drawing.GetFailedBitmap(), IDB_VELKA_BACKGROUND);
    drawing.InvalidateAHU();
    drawing.SelectSourceScreen();
    drawing.PressKeyFM();
    EXPECT_TRUE(invalidations.RectsOf(owner.m_hWnd).empty());
    PaintMode(0);
    EXPECT_EQ(PixelAt(POINT { 400, 300 }), platform::gfx::PixelFromColorRef(kFill));
}

TEST_F(DrawingTest, InvalidatorsMarkTheirAreasInOrderWithoutErasing)
{
    ASSERT_TRUE(drawing.Init(&owner, &audio, &ahu, &status));
    InvalidationRecorder invalidations;
    drawing.ReleaseKey(); // nothing pressed: nothing to mark
    drawing.InvalidateAHU();
    drawing.PressKey5();
    drawing.ReleaseKey();
    drawing.SelectMenuScreen();
    bool erase = false;
    const std::vector<RECT> rects = invalidations.RectsOf(owner.m_hWnd, &erase);
    const std::vector<RECT> expected { g_rcLeftTempSprite, g_rcLeftTempText, g_rcFanSprite, g_rcOutsideTempBack,
        g_rcOutsideTempText, g_rcAirDirectionSprite, g_rcAutoACSprite, g_rcRightTempSprite, g_rcRightTempText,
        g_rcKeys[4], g_rcKeys[4], g_rcAudioScreen };
    EXPECT_EQ(rects, expected);
    EXPECT_FALSE(erase);
    EXPECT_EQ(drawing.GetAudioScreen(), CZovazodUdozOzar::kAudioScreenMenu);
}

// The dialog with the service dialog replaced by a counter.
class VelkaDialog : public velka::test::CReadyDialog<CVelkaGUIDlg> {
public:
    std::atomic<int> serviceRuns { 0 };

protected:
    void RunServiceDialog() override { ++serviceRuns; }
};

inline constexpr UINT kDialogMarker = WM_APP + 72;
constexpr int kFull = 0;
constexpr int kBar = 1;
constexpr int kHidden = 2;

class VelkaDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseVelkaResources();
        platform::test::SetApplicationName(
            u"velkagui-dialog-" + platform::Utf8ToUtf16(std::to_string(std::random_device {}())));
        platform::window::test::UseManualClock(1000);
        platform::window::Observers observers;
        observers.on_message = [this](const platform::window::MessageRecord& r) {
            if (r.message == kDialogMarker)
                m_dialogToken = r.lParam;
            if (r.message == WM_TIMER)
                ++m_timerExpiries;
        };
        platform::window::SetObservers(std::move(observers));
    }
    void TearDown() override
    {
        platform::window::SetObservers({});
        platform::window::test::UseRealClock();
        platform::test::SetApplicationName(std::nullopt);
        platform::gfx::SetResourceDirectory("");
    }

    // Runs the dialog modally here while `drive` runs beside it; then ends
    // it. The transmitter is stopped first, so the keys stay queued.
    void Run(const std::function<void()>& drive)
    {
        std::thread driver([&] {
            ASSERT_TRUE(WaitUntil([&] { return dialog.ready.load(); }));
            dialog.Transmitter().Stop();
            Settle();
            drive();
            PostMessageW(dialog.m_hWnd, WM_CLOSE, 0, 0);
        });
        dialog.DoModal();
        driver.join();
        dialog.Drawing().FreeResources();
    }
    // Everything queued for the dialog so far has been handled, and all it
    // posted has reached the peer.
    void Settle()
    {
        const LPARAM token = ++m_nextToken;
        PostMessageW(dialog.m_hWnd, kDialogMarker, 0, token);
        WaitUntil([&] { return m_dialogToken.load() >= token; });
        peer.Sync();
    }
    // Moves the clock by `ms` and waits until a timer's expiry has been handled.
    void Expire(DWORD ms)
    {
        const int before = m_timerExpiries;
        platform::window::test::AdvanceClock(ms);
        WaitUntil([&] { return m_timerExpiries.load() > before; });
        Settle();
    }
    DWORD AutoHidePeriod() { return platform::window::test::TimerPeriod(dialog.m_hWnd, TIMER_VELKA_AUTO_HIDE); }
    RECT WindowRect()
    {
        RECT rect {};
        ::GetWindowRect(dialog.m_hWnd, &rect);
        return rect;
    }
    // Peer texts since the last call.
    std::vector<std::string> Heard()
    {
        peer.Sync();
        std::vector<std::string> texts = peer.Texts();
        peer.Clear();
        return texts;
    }
    // The key codes queued since the last call.
    std::vector<int> Keys()
    {
        std::vector<int> codes;
        BYTE message[sizeof LinkMessage::Data] {};
        int length = 0;
        while (dialog.Link().GetTxQueue().Pop(message, length))
            if (length == 3 && message[0] == 0x01 && message[1] == 0x10)
                codes.push_back(message[2]);
        return codes;
    }
    // A climate report with these mode and flag bytes, as the link delivers it.
    void Climate(BYTE mode, BYTE flag = 0)
    {
        VuvazidAHUInfo info = dialog.GetAHUInfo();
        info.ModeByte = mode;
        info.FlagByte = flag;
        info.FanSpeed = (info.FanSpeed + 1) % 8;
        dialog.OnAHUStatus(&info);
        Settle();
    }
    void Mode(int mode, int lcd = 255)
    {
        VuvazidAudioInfo info = dialog.GetAudioInfo();
        info.AudioMode = mode;
        info.LcdState = lcd;
        dialog.OnAudioMode(&info);
        Settle();
    }
    void Touch(POINT screen, bool down)
    {
        platform::display::Touch(screen, down);
        Settle();
    }
    // Client point of the full screen as a screen point.
    static POINT Screen(POINT client) { return POINT { client.x, client.y - zaziziv::kTopMargin }; }

    ScratchDir dir;
    ScopedEnv registry { "VELKA_REGISTRY", dir.file("registry") };
    ScopedEnv root { "VELKA_ROOT", dir.file("root") };
    MissingPort port { 4 };
    PeerWindow peer;
    VelkaDialog dialog;

private:
    std::atomic<LPARAM> m_nextToken { 0 };
    std::atomic<LPARAM> m_dialogToken { 0 };
    std::atomic<int> m_timerExpiries { 0 };
};

TEST_F(VelkaDialogTest, StartsHiddenWritesItsNamesAndLeavesNoTreeBehind)
{
    Run([&] {
        EXPECT_EQ(Heard(), (std::vector<std::string> { "popup 1 0", "notice" }));
        EXPECT_EQ(WindowRect(), (RECT { 799, 480, 809, 490 }));
        EXPECT_FALSE(IsWindowVisible(dialog.m_hWnd));
        EXPECT_EQ(RegistryValueBytes(kRegistryAppKey, u"NAME"), Utf16Le("GS"));
        EXPECT_EQ(RegistryValueBytes(kRegistryAppKey, u"VER"), Utf16Le("V1.5"));
        dialog.OnModuleVersion(15);
        dialog.OnModuleVersion(16);
        EXPECT_EQ(RegistryValueBytes(kRegistryModuleKey, u"VER"), Utf16Le("V 1.5"));
        EXPECT_EQ(dialog.GetModuleVersionText(), u"1.5");
    });
    EXPECT_FALSE(RegistryValueBytes(kRegistryAppKey, u"NAME"));
    EXPECT_EQ(peer.BadNotices(), 0);
}

TEST_F(VelkaDialogTest, ClimateRuleMovesTheOverlay)
{
    struct Step {
        const char* what;
        BYTE mode;
        BYTE flag;
        DWORD expire; // ms the clock moves after the report
        int state;
        DWORD autoHide;
        std::vector<std::string> heard;
    };
    const Step steps[] = {
        { "mode 5 while hidden: the bar", 5, 0, 0, kBar, 5000, { "popup 0 1" } },
        { "restarted, then its auto-hide", 5, 0, 5000, kHidden, 0, { "popup 0 0", "notice" } },
        { "full request: held", 12, 0x40, 0, kFull, 0, { "popup 1 1" } },
        { "other modes keep the hold", 5, 0, 0, kFull, 0, {} },
        { "full request again: hidden", 13, 0x40, 0, kHidden, 0, { "popup 1 0", "notice" } },
        { "12 without 0x40 while hidden: nothing", 12, 0, 0, kHidden, 0, {} },
        { "'L' while hidden: nothing", 'L', 0, 0, kHidden, 0, {} },
        { "bar again", 7, 0, 0, kBar, 5000, { "popup 0 1" } },
        { "'M' hides the bar", 'M', 0, 0, kHidden, 0, { "popup 0 0", "notice" } },
    };
    Run([&] {
        Heard();
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            Climate(s.mode, s.flag);
            if (s.expire)
                Expire(s.expire);
            EXPECT_EQ(dialog.GetDisplayState(), s.state);
            EXPECT_EQ(AutoHidePeriod(), s.autoHide);
            EXPECT_EQ(Heard(), s.heard);
        }
        // While the service corner is held, climate reports only store.
        dialog.ShowFull();
        Touch(Screen(POINT { 10, 80 }), true);
        Heard();
        Climate('L');
        EXPECT_EQ(dialog.GetDisplayState(), kFull);
        Touch(Screen(POINT { 10, 80 }), false);
    });
}

TEST_F(VelkaDialogTest, AudioModesBroadcastSpeakerAuxAndLcd)
{
    struct Step {
        int mode;
        int lcd;
        std::vector<std::string> heard;
    };
    const Step steps[] = {
        { 4, 255, { "speaker 1 0", "aux 0 0" } },
        { 32, 255, { "speaker 0 0", "aux 1 0" } },
        { 4, 255, { "speaker 1 0", "aux 0 0" } },
        { 32, 255, { "speaker 0 0", "aux 1 0" } },
        { 64, 255, { "speaker 0 0", "aux 0 0" } },
        { 32, 255, { "speaker 0 0", "aux 1 0" } },
        { 172, 255, { "speaker 1 0", "aux 0 0" } },
        { 64, 255, { "speaker 1 0", "aux 0 0" } }, // the last media mode was cleared
        { 64, 16, {} }, // 255 is no value yet
        { 64, 0, { "lcd 0 0" } },
        { 64, 16, { "lcd 1 0" } },
        { 8, 16, {} }, // not a known mode: not stored
        { 4, 16, { "speaker 1 0", "aux 0 0" } },
    };
    Run([&] {
        Heard();
        for (const Step& s : steps) {
            SCOPED_TRACE(testing::Message() << "mode " << s.mode << " lcd " << s.lcd);
            Mode(s.mode, s.lcd);
            EXPECT_EQ(Heard(), s.heard);
        }
        EXPECT_EQ(dialog.GetLastMediaMode(), 4);
        EXPECT_EQ(dialog.GetDisplayState(), kHidden);
        // A message, phone or call screen comes up full.
        Mode(88);
        EXPECT_EQ(dialog.GetDisplayState(), kFull);
    });
}

TEST_F(VelkaDialogTest, ButtonsIlluminationAndDisplayAllowed)
{
    Run([&] {
        Mode(32);
        Heard();
        dialog.OnButton(8);
        dialog.OnButton(16);
        EXPECT_EQ(Heard(), (std::vector<std::string> { "seekup 0 0", "seekdown 0 0" }));
        EXPECT_EQ(dialog.GetDisplayState(), kHidden);
        Mode(4);
        Heard();
        dialog.OnButton(2);
        EXPECT_EQ(dialog.GetDisplayState(), kFull);
        EXPECT_EQ(AutoHidePeriod(), 5000u);

        VuvazidModuleStatusInfo status;
        status.IlluminationOn = 1;
        status.IlluminationLevel = 500;
        dialog.OnIllumination(&status);
        dialog.OnIllumination(&status);
        status.IlluminationLevel = 600;
        dialog.OnIllumination(&status);
        EXPECT_EQ(Heard(), (std::vector<std::string> { "popup 1 1", "illumination 255 1", "illumination 255 1" }));

        PostMessageW(dialog.m_hWnd, WM_SH_VELKADISPLAY, 0, 0);
        Settle();
        EXPECT_EQ(dialog.GetDisplayState(), kHidden);
        Heard();
        dialog.OnButton(2);
        Climate(5);
        status.IlluminationOn = 0;
        EXPECT_EQ(dialog.OnIllumination(&status), 0);
        Settle();
        EXPECT_EQ(dialog.GetDisplayState(), kHidden);
        EXPECT_EQ(dialog.GetModuleStatus().IlluminationOn, 0); // stored all the same
        EXPECT_EQ(Heard(), std::vector<std::string> {});
        PostMessageW(dialog.m_hWnd, WM_SH_VELKADISPLAY, 1, 0);
        Settle();
        EXPECT_EQ(dialog.GetDisplayState(), kHidden);
        PostMessageW(dialog.m_hWnd, WM_SH_VELKASHOW, 1, 0);
        Settle();
        EXPECT_EQ(dialog.GetDisplayState(), kFull);
        EXPECT_EQ(AutoHidePeriod(), 0u); // the shell holds it
        PostMessageW(dialog.m_hWnd, WM_SH_VELKASHOW, 0, 0);
        Settle();
        EXPECT_EQ(dialog.GetDisplayState(), kHidden);
        EXPECT_EQ(dialog.GetShellHold(), 0);
    });
}

TEST_F(VelkaDialogTest, TouchesSendKeysAndMoveTheOverlay)
{
    Run([&] {
        dialog.ShowFull();
        Settle();
        Heard();
        Keys();
        const POINT fm = Screen(Centre(g_rcKeys[8]));
        Touch(fm, true);
        EXPECT_EQ(dialog.Drawing().GetPressedKey(), 8);
        EXPECT_EQ(Keys(), std::vector<int> { 0x43 });
        Touch(fm, false);
        EXPECT_EQ(dialog.Drawing().GetPressedKey(), -1);
        EXPECT_EQ(Keys(), std::vector<int> { 0x40 });
        // Edges: left and top inside, right and bottom outside.
        struct Hit {
            POINT client;
            int pressed;
            int code;
        };
        for (const Hit& hit : { Hit { { 300, 420 }, 11, 0x4D }, Hit { { 300, 500 }, 12, 0x4E },
                 Hit { { 211, 344 }, 1, 0x59 }, Hit { { 500, 350 }, 4, 0x5C }, Hit { { 798, 550 }, 27, 0x54 } }) {
            SCOPED_TRACE(testing::Message() << hit.client.x << "," << hit.client.y);
            Touch(Screen(hit.client), true);
            EXPECT_EQ(dialog.Drawing().GetPressedKey(), hit.pressed);
            Touch(Screen(hit.client), false);
            EXPECT_EQ(Keys(), (std::vector<int> { hit.code, 0x40 }));
        }

        // BackgroundType 2: keys 5 and 6 answer on their second entries.
        VuvazidAudioInfo info = dialog.GetAudioInfo();
        info.BackgroundType = 2;
        dialog.OnDeviceStatus(&info);
        Touch(Screen(POINT { 500, 350 }), true);
        EXPECT_EQ(dialog.Drawing().GetPressedKey(), 4);
        Touch(Screen(POINT { 500, 350 }), false);
        EXPECT_EQ(Keys(), (std::vector<int> { 0x5C, 0x40 }));

        // No key: the bar, and the navigation program hears of it.
        Touch(Screen(POINT { 400, 300 }), true);
        Touch(Screen(POINT { 400, 300 }), false);
        EXPECT_EQ(dialog.GetDisplayState(), kBar);
        EXPECT_EQ(Heard(), (std::vector<std::string> { "popup 0 1", "notice" }));
        // A touch on the bar opens the full screen; only the release is sent.
        Touch(POINT { 400, 30 }, true);
        Touch(POINT { 400, 30 }, false);
        EXPECT_EQ(dialog.GetDisplayState(), kFull);
        EXPECT_EQ(Keys(), (std::vector<int> { 0x40, 0x40 }));
        // The hide button.
        Touch(Screen(Centre(g_rcFullHideButton)), true);
        EXPECT_EQ(dialog.GetDisplayState(), kHidden);
        Touch(Screen(Centre(g_rcFullHideButton)), false);
    });
}

// Every key of the pad: a touch on its centre presses it and sends its code,
// the release sends 0x40. Entries 6 and 7 answer for keys 5 and 6 on the
// second background.
TEST_F(VelkaDialogTest, EveryKeyOfThePadSendsItsCode)
{
    struct Key {
        int entry;
        int pressed;
        int code;
        int background;
    };
    const Key keys[] = {
        { 0, 0, 0x58, 1 },
        { 1, 1, 0x59, 1 },
        { 2, 2, 0x5A, 1 },
        { 3, 3, 0x5B, 1 },
        { 4, 4, 0x5C, 1 },
        { 5, 5, 0x5D, 1 },
        { 8, 8, 0x43, 1 },
        { 9, 9, 0x44, 1 },
        { 11, 11, 0x4D, 1 },
        { 12, 12, 0x4E, 1 },
        { 13, 13, 0x48, 1 },
        { 14, 14, 0x4A, 1 },
        { 16, 16, 0x4F, 1 },
        { 17, 17, 0x50, 1 },
        { 18, 18, 0x52, 1 },
        { 19, 19, 0x5E, 1 },
        { 21, 21, 0x41, 1 },
        { 22, 22, 0xBF, 1 },
        { 23, 23, 0x81, 1 },
        { 25, 25, 0xC1, 1 },
        { 26, 26, 0xFF, 1 },
        { 27, 27, 0x54, 1 },
        { 6, 4, 0x5C, 2 },
        { 7, 5, 0x5D, 2 },
    };
    Run([&] {
        dialog.ShowFull();
        Settle();
        Keys();
        for (const Key& key : keys) {
            SCOPED_TRACE(testing::Message() << "entry " << key.entry);
            if (dialog.GetAudioInfo().BackgroundType != key.background) {
                VuvazidAudioInfo info = dialog.GetAudioInfo();
                info.BackgroundType = key.background;
                dialog.OnDeviceStatus(&info);
                Settle();
            }
            const POINT at = Screen(Centre(g_rcKeys[static_cast<std::size_t>(key.entry)]));
            Touch(at, true);
            EXPECT_EQ(dialog.Drawing().GetPressedKey(), key.pressed);
            Touch(at, false);
            EXPECT_EQ(dialog.Drawing().GetPressedKey(), -1);
            EXPECT_EQ(Keys(), (std::vector<int> { key.code, 0x40 }));
            EXPECT_EQ(dialog.GetDisplayState(), kFull);
        }
    });
}

// In the phone entry the check mark moves with PhoneValue (0x308B) at once,
// not only at the next mode report.
TEST_F(VelkaDialogTest, PhoneEntryMarkFollowsThePhoneValue)
{
    const auto marked = [](int box) {
        const POINT centre = Centre(g_rcPhoneEntryMarks[static_cast<std::size_t>(box)]);
        const platform::gfx::Surface screen = platform::display::ComposeScreen();
        return DecodeSignature(kProgram, screen.At(centre.x, centre.y - zaziziv::kTopMargin)).id == IDB_CHECK_MARK;
    };
    const auto only = [&](int box) {
        for (int other = 0; other < 3; ++other)
            if (marked(other) != (other == box))
                return false;
        return true;
    };
    Run([&] {
        dialog.ShowFull();
        Settle();
        VuvazidAudioInfo info = dialog.GetAudioInfo();
        info.AudioMode = 124;
        info.PhoneValue = 0;
        dialog.OnAudioMode(&info);
        Settle();
        ASSERT_TRUE(WaitUntil([&] { return only(0); }));
        struct Step {
            int value;
            int box;
        };
        for (const Step step : { Step { 7, 1 }, Step { 15, 2 }, Step { 3, 0 } }) {
            info.PhoneValue = step.value;
            dialog.OnAudioStatus(&info);
            Settle();
            EXPECT_TRUE(WaitUntil([&] { return only(step.box); })) << step.value;
        }
    });
}

TEST_F(VelkaDialogTest, ServiceCornerHeldOpensTheServiceDialog)
{
    Run([&] {
        dialog.ShowFull();
        Settle();
        const POINT corner = Screen(POINT { 10, 80 });
        Touch(corner, true);
        platform::window::test::AdvanceClock(2000);
        Touch(corner, false);
        EXPECT_EQ(dialog.GetLongPressTimer(), 0u);
        Touch(corner, true);
        EXPECT_EQ(dialog.GetLongPress(), 1);
        Expire(3000);
        EXPECT_EQ(dialog.serviceRuns.load(), 1);
        EXPECT_EQ(dialog.GetLongPress(), 0);
        EXPECT_EQ(AutoHidePeriod(), 5000u); // running before, so running again
        Touch(corner, false);
    });
}

// Without its bitmaps the overlay stays hidden; the rest goes on.
TEST_F(VelkaDialogTest, WithoutBitmapsTheOverlayStaysHidden)
{
    ScratchDir empty;
    platform::gfx::SetResourceDirectory(empty.path().string());
    Run([&] {
        Heard();
        dialog.ShowFull();
        Climate(5);
        Mode(32);
        EXPECT_EQ(dialog.GetDisplayState(), kHidden);
        EXPECT_EQ(Heard(), (std::vector<std::string> { "speaker 0 0", "aux 1 0" }));
    });
}

// Climate frames on the port move the overlay while the dialog closes.
TEST_F(VelkaDialogTest, ClosingWhileClimateFramesMoveTheOverlay)
{
    PtyPort pty(4);
    std::atomic<bool> stop { false };
    std::thread module([&] {
        // The link drops what came before it opened the port: the version recurs.
        const Bytes version = FrameMessage(0x2000, { 15, 'M', 'G', 'S', '1', '2', '3' });
        for (int n = 0; !stop; ++n) {
            if (n % 20 == 0)
                pty.pty().Write(version, 0, 200);
            const BYTE mode = n % 3 == 0 ? 12 : 5;
            const Bytes frame = FrameMessage(0x3183, { static_cast<BYTE>(n), 0x01, mode, 0x40, 0, 0, 0, 0 });
            if (!pty.pty().Write(frame, 0, 200))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    Run([&] {
        ASSERT_TRUE(WaitUntil([&] { return dialog.GetModuleVersionText() == u"1.5"; }));
        ASSERT_TRUE(WaitUntil([&] { return dialog.GetDisplayState() != kHidden; }));
    });
    stop = true;
    module.join();
}

// The drive's lines up to each of `marks` (its waits left out), the parts
// apart by a pause until the host sends a key release: the test looks at
// the screen, then lets the drive go on.
std::string DriveExcerpt(const std::vector<std::string>& marks)
{
    std::map<std::string, std::string> parts;
    std::istringstream file(ReadFileBytes(VELKA_SOURCE_DIR "/tools/velka-sim/zaziziv-drive.scn"));
    std::string part;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("wait ", 0) != 0) {
            part += line + "\n";
            continue;
        }
        constexpr std::string_view kMark = "# mark: ";
        if (const auto at = line.find(kMark); at != std::string::npos) {
            parts[line.substr(at + kMark.size())] = part;
            part.clear();
        }
    }
    std::string text;
    for (const std::string& mark : marks)
        text += (text.empty() ? "" : "expect 1001 40 within 10000\n") + parts.at(mark);
    return text;
}

// velka-sim plays parts of the Zaziziv drive on "COM4:"; the screen shows
// each part's bitmaps where the layout puts them.
TEST_F(VelkaDialogTest, DriveShowsItsScreensOnTheScreen)
{
    using E = std::pair<int, int>;
    struct Probe {
        RECT rect;
        POINT at; // inside `rect`
        E want; // bitmap and frame
    };
    struct Checkpoint {
        const char* mark;
        bool bar;
        std::vector<Probe> probes;
    };
    const std::vector<Checkpoint> checkpoints {
        { "radio-fm", false,
            { { g_rcPresetChannel, { 8, 8 }, E(IDB_PRESET_CHANNELS, 2) },
                { g_rcStereoLabel, { 8, 8 }, E(IDB_STEREO_LABEL, 0) },
                { g_rcAirDirectionSprite, { 8, 8 }, E(IDB_AIR_DIRECTION, 3) } } },
        { "setup", false,
            { { g_rcSetupButtons[5], { 8, 8 }, E(IDB_SETUP_BUTTONS, 5) },
                { g_rcSetupButtons[0], { 8, 8 }, E(IDB_SETUP_PANEL, 0) } } },
        { "climate-bar", true,
            { { g_rcAHUBarAirDirectionSprite, { 8, 8 }, E(IDB_AHU_BAR_AIR_DIRECTION, 3) },
                { g_rcAHUBarOutsideTempBack, { 80, 10 }, E(IDB_AHU_BAR_OUTSIDE_TEMP, 0) } } },
    };
    std::vector<std::string> marks;
    for (const Checkpoint& c : checkpoints)
        marks.push_back(c.mark);
    const velka::sim::Profile* profile = velka::sim::FindProfile(kProgram);
    ASSERT_NE(profile, nullptr);
    velka::sim::Scenario scenario;
    std::vector<std::string> errors;
    ASSERT_TRUE(velka::sim::ParseScenario(DriveExcerpt(marks), "zaziziv-drive.scn", scenario, errors, *profile))
        << errors.front();
    velka::sim::ModuleIdentity identity;
    identity.version = 15;
    identity.name = "GS123";
    velka::sim::SimulatorOptions options;
    options.profile = profile;
    options.announceMs = 0;
    RunningSimulator module(4, identity, options, &scenario);

    // What the screen shows at each probe, as bitmap and frame.
    const auto shown = [](const Checkpoint& c) {
        const platform::gfx::Surface screen = platform::display::ComposeScreen();
        const LONG top = c.bar ? 0 : -zaziziv::kTopMargin; // the window's place
        std::vector<E> seen;
        for (const Probe& p : c.probes) {
            const auto decoded = DecodeSignature(kProgram, screen.At(p.rect.left + p.at.x, top + p.rect.top + p.at.y));
            seen.emplace_back(decoded.id, decoded.cell);
        }
        return seen;
    };
    Run([&] {
        dialog.Transmitter().Start(); // the link's hello configures the module
        for (std::size_t i = 0; i < checkpoints.size(); ++i) {
            const Checkpoint& c = checkpoints[i];
            SCOPED_TRACE(c.mark);
            std::vector<E> want;
            for (const Probe& p : c.probes)
                want.push_back(p.want);
            // The part arrives while the link goes on reading. The shell asks
            // for the full screen at each audio screen (the part's climate
            // reports may move the overlay first).
            WaitUntil(
                [&] {
                    if (!c.bar && dialog.GetDisplayState() != kFull)
                        PostMessageW(dialog.m_hWnd, WM_SH_VELKASHOW, 1, 0);
                    return shown(c) == want;
                },
                CaseBudgetLeft());
            EXPECT_EQ(shown(c), want) << module.Log();
            EXPECT_EQ(dialog.GetDisplayState(), c.bar ? kBar : kFull);
            if (i + 1 < checkpoints.size() && checkpoints[i + 1].bar) {
                // The shell lets go of the full screen before the key starts the
                // part whose climate frames ask for the bar (the key leaves at once).
                PostMessageW(dialog.m_hWnd, WM_SH_VELKASHOW, 0, 0);
                Settle();
            }
            dialog.Link().SendKey(0x40);
        }
    });
    module.Stop();
    EXPECT_EQ(module.Log().find(": expected "), std::string::npos) << module.Log();
}

}
