// The drawing object: set-up, targets, painting by display type read back
// against the signature artwork, invalidation sequences, the Bluetooth icons,
// the timer button and the picture.
#include "platform/Text.h"
#include "platform/graphics/TextSink.h"
#include "tests/Tavrin/DrawMainFixture.h"

#include <functional>

using namespace velka::test;

namespace {

using TavrinDrawMainTest = DrawMainFixture;

// Every pixel of `rect` in `buffer` comes from bitmap `id` at (source + offset).
::testing::AssertionResult ShowsBitmap(
    CDrawingMemoryBuffer& buffer, const RECT& rect, int id, POINT source, int step = 3)
{
    auto surface = platform::gfx::SurfaceOfDC(buffer.GetDC()->GetSafeHdc());
    for (int y = rect.top; y < rect.bottom; y += step)
        for (int x = rect.left; x < rect.right; x += step) {
            const auto want = SignatureAt(id, source.x + x - rect.left, source.y + y - rect.top);
            if (surface->At(x, y) != want)
                return ::testing::AssertionFailure()
                    << "pixel (" << x << ", " << y << ") is " << std::hex << surface->At(x, y) << ", bitmap "
                    << std::dec << id << " has " << std::hex << want;
        }
    return ::testing::AssertionSuccess();
}

// The full-screen background bitmap at the same place.
::testing::AssertionResult ShowsBackground(CDrawingMemoryBuffer& buffer, const RECT& rect)
{
    return ShowsBitmap(buffer, rect, IDB_BACKGROUND, POINT { rect.left, rect.top });
}

TEST_F(TavrinDrawMainTest, LoadsEveryBitmapAtItsSize)
{
    ASSERT_TRUE(InitDraw());
    int loaded = 0;
    for (int id = kFirstBitmapId; id <= kLastBitmapId; ++id) {
        const auto* sheet = TavrinSheet(id);
        EXPECT_EQ(IsBitmapId(id), sheet != nullptr) << id;
        if (!sheet)
            continue;
        const SIZE size = draw.Bitmap(id)->GetSize();
        EXPECT_EQ(size.cx, sheet->width) << id;
        EXPECT_EQ(size.cy, sheet->height) << id;
        ++loaded;
    }
    EXPECT_EQ(loaded, kBitmapCount);
}

TEST_F(TavrinDrawMainTest, OneMissingOrMisSizedBitmapFailsInit)
{
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> spoil;
    };
    const Case cases[] = {
        { "missing", [](const auto& dir) { std::filesystem::remove(dir / "350.png"); } }, // drawn by nobody
        { "wrong size",
            [](const auto& dir) {
                platform::gfx::WritePng((dir / "456.png").string(), platform::gfx::Surface(60, 48));
            } },
    };
    for (const Case& c : cases) {
        ScratchDir copy;
        std::filesystem::copy(TavrinResourceDirectory(), copy.path(), std::filesystem::copy_options::recursive);
        c.spoil(copy.path());
        platform::gfx::SetResourceDirectory(copy.path().string());
        CDrawMain fresh;
        EXPECT_FALSE(fresh.Init(
            &owner, &fullWork, &fullBackground, &barWork, &barBackground, &g_DisplayData, &g_StringDataStore))
            << c.name;
        // Nothing to paint with: Paint draws nothing and says so.
        EXPECT_TRUE(fresh.SetTarget(fullWork.GetDC(), 800, 528, 48));
        EXPECT_FALSE(fresh.Paint(fullWork.GetDC())) << c.name;
        fresh.FreeResources();
    }
    platform::gfx::SetResourceDirectory("");
}

TEST_F(TavrinDrawMainTest, TargetNeedsElevenPixels)
{
    ASSERT_TRUE(InitDraw());
    CDC* dc = fullWork.GetDC();
    EXPECT_FALSE(draw.Paint(dc)); // no target yet
    EXPECT_FALSE(draw.SetTarget(dc, 10, 48, 48));
    EXPECT_FALSE(draw.SetTarget(dc, 800, 10, 48));
    EXPECT_FALSE(draw.Paint(dc));
    EXPECT_TRUE(draw.SetTarget(dc, 11, 11, 48));
    EXPECT_TRUE(draw.Paint(dc));
}

TEST_F(TavrinDrawMainTest, HiddenPaintsNothing)
{
    ASSERT_TRUE(InitDraw());
    fullWork.Clear();
    EXPECT_TRUE(PaintType(DISPLAY_HIDDEN));
    EXPECT_EQ(PixelOf(fullWork, 400, 300), 0x000000u);
}

TEST_F(TavrinDrawMainTest, FullScreenIsBackgroundAndTimerButton)
{
    ASSERT_TRUE(InitDraw());
    for (int setting = 0; setting <= 3; ++setting) {
        draw.SetAutoHideIndicator(setting);
        ASSERT_TRUE(PaintType(DISPLAY_FULL));
        EXPECT_TRUE(ShowsBitmap(fullWork, g_rcTimerButton, IDB_TIMER_BUTTON, POINT { 0, setting * 51 }, 1)) << setting;
        // Rows above the first element and the band left of the climate
        // layer: nothing draws there but the background.
        EXPECT_TRUE(ShowsBackground(fullWork, MakeRect(0, 0, 800, 61)));
        EXPECT_TRUE(ShowsBackground(fullWork, MakeRect(0, 112, 20, 300)));
    }
    // Out-of-range settings keep the last look.
    draw.SetAutoHideIndicator(4);
    draw.SetAutoHideIndicator(-1);
    EXPECT_EQ(draw.GetAutoHideIndicator(), 3);
}

TEST_F(TavrinDrawMainTest, FirmwareNoticeOnlyForOne)
{
    ASSERT_TRUE(InitDraw());
    draw.SetFirmwareNotice(2);
    ASSERT_TRUE(PaintType(DISPLAY_FULL));
    // The notice's top rows lie where only the background is drawn.
    EXPECT_TRUE(ShowsBackground(fullWork, MakeRect(g_rcFirmwareNotice.left, g_rcFirmwareNotice.top, 60, 16)));
    EXPECT_FALSE(draw.IsFirmwareNoticeShown());
    draw.SetFirmwareNotice(1);
    EXPECT_TRUE(draw.IsFirmwareNoticeShown());
}

TEST_F(TavrinDrawMainTest, BarsWithTheirMoveButton)
{
    ASSERT_TRUE(InitDraw());
    struct Case {
        int type;
        int background;
        int barAtTop;
        LONG frameY;
    };
    const Case cases[] = {
        { DISPLAY_AHU_BAR, IDB_AHU_BAR_BACKGROUND, 0, 48 },
        { DISPLAY_AHU_BAR, IDB_AHU_BAR_BACKGROUND, 1, 0 },
        { DISPLAY_AUDIO_BAR, IDB_AUDIO_BAR_BACKGROUND, 2, 48 },
        { DISPLAY_AUDIO_BAR, IDB_AUDIO_BAR_BACKGROUND, 1, 0 },
    };
    for (const Case& c : cases) {
        draw.SetBarPosition(c.barAtTop);
        ASSERT_TRUE(PaintType(c.type));
        EXPECT_TRUE(ShowsBitmap(barWork, g_rcBarMoveButton, IDB_BAR_MOVE_BUTTON, POINT { 0, c.frameY }, 1))
            << c.type << " at " << c.barAtTop;
        // The sheet's last five columns are never shown; the background is.
        EXPECT_TRUE(ShowsBitmap(barWork, MakeRect(795, 0, 5, 48), c.background, POINT { 795, 0 }, 1));
    }
}

// ---- invalidation sequences ----

struct Sequence {
    const char* name;
    std::function<void(CDrawMain&)> call;
    std::vector<RECT> rects;
};

template <std::size_t N>
std::vector<RECT> All(const std::array<RECT, N>& rects)
{
    return std::vector<RECT>(rects.begin(), rects.end());
}

std::vector<RECT> Join(std::vector<RECT> a, const std::vector<RECT>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Sequence>& Sequences()
{
    static const std::vector<Sequence> sequences {
        { "ShowClockScreen", [](CDrawMain& d) { d.ShowClockScreen(); }, { g_rcClockPanel, g_rcClockTitle } },
        { "ShowSourceScreenFromClock", [](CDrawMain& d) { d.ShowSourceScreenFromClock(); },
            { g_rcClockPanel, g_rcClockTitle, g_rcVolume } },
        { "ShowSourceScreen", [](CDrawMain& d) { d.ShowSourceScreen(); },
            { g_rcCentre, g_rcSourceTitle, g_rcButtonBar, g_rcCentreFrameTall, g_rcVoiceRecognition } },
        { "ShowSetupScreen", [](CDrawMain& d) { d.ShowSetupScreen(); }, { g_rcCentre, g_rcButtonBar } },
        { "ShowPopupScreen", [](CDrawMain& d) { d.ShowPopupScreen(); }, { g_rcCentre, g_rcButtonBar } },
        { "SetFirmwareNotice", [](CDrawMain& d) { d.SetFirmwareNotice(0); }, { g_rcFirmwareNotice } },
        { "InvalidateSourceArea", [](CDrawMain& d) { d.InvalidateSourceArea(); },
            { g_rcSourceTitle, g_rcCentre, g_rcButtonBar, g_rcVolume, g_rcSourceSpareIcon, g_rcSourceSpareText } },
        { "InvalidateRadioScanMode", [](CDrawMain& d) { d.InvalidateRadioScanMode(); }, { g_rcPlayModeIcon } },
        { "InvalidateRadioStereo", [](CDrawMain& d) { d.InvalidateRadioStereo(); }, { g_rcStereoIcon } },
        { "InvalidateFullScreen", [](CDrawMain& d) { d.InvalidateFullScreen(); }, { MakeRect(0, 0, 800, 528) } },
        { "InvalidateRadioPreset", [](CDrawMain& d) { d.InvalidateRadioPreset(); }, { g_rcPresetNumber } },
        { "InvalidateRadioText", [](CDrawMain& d) { d.InvalidateRadioText(); }, { g_rcRadioText } },
        { "InvalidateAMFrequency", [](CDrawMain& d) { d.InvalidateAMFrequency(); },
            { g_rcFrequency, g_rcPresetNumber, g_rcRadioText } },
        { "InvalidateFMFrequency", [](CDrawMain& d) { d.InvalidateFMFrequency(); },
            { g_rcFrequency, g_rcPresetNumber, g_rcRadioText } },
        { "InvalidateRadioPresetList", [](CDrawMain& d) { d.InvalidateRadioPresetList(); },
            { g_rcPresetPanelRight, g_rcPresetPanelLeft } },
        { "InvalidatePlayTime", [](CDrawMain& d) { d.InvalidatePlayTime(); }, All(g_rcPlayTimeDigits) },
        { "InvalidateTrackCounter", [](CDrawMain& d) { d.InvalidateTrackCounter(); }, { g_rcTrackCounter } },
        { "InvalidatePlayState", [](CDrawMain& d) { d.InvalidatePlayState(); }, { g_rcPlayStateIcon } },
        { "InvalidatePlayProgress", [](CDrawMain& d) { d.InvalidatePlayProgress(); },
            { g_rcProgressText, g_rcProgressBar } },
        { "InvalidatePicture", [](CDrawMain& d) { d.InvalidatePicture(); }, { g_rcPicture } },
        { "InvalidatePlayMode", [](CDrawMain& d) { d.InvalidatePlayMode(); }, { g_rcPlayModeIcon } },
        { "InvalidateTrackText", [](CDrawMain& d) { d.InvalidateTrackText(); }, All(g_rcTrackTextRows) },
        { "InvalidateTrackTextAlt", [](CDrawMain& d) { d.InvalidateTrackTextAlt(); }, All(g_rcTrackTextRows) },
        { "InvalidateUSBIcon", [](CDrawMain& d) { d.InvalidateUSBIcon(); }, { g_rcUSBIcon } },
        { "InvalidateAuxIcon", [](CDrawMain& d) { d.InvalidateAuxIcon(); }, { g_rcAuxIcon } },
        { "InvalidateDiscIcon", [](CDrawMain& d) { d.InvalidateDiscIcon(); }, { g_rcDiscIcon } },
        { "InvalidateVolume", [](CDrawMain& d) { d.InvalidateVolume(); }, { g_rcVolume } },
        { "InvalidateButtonBar", [](CDrawMain& d) { d.InvalidateButtonBar(); }, { g_rcButtonBar } },
        { "InvalidateLoadingAnimation", [](CDrawMain& d) { d.InvalidateLoadingAnimation(); },
            { g_rcLoadingAnimation } },
        { "InvalidateVoiceRecognition", [](CDrawMain& d) { d.InvalidateVoiceRecognition(); },
            { g_rcVoiceRecognition } },
        { "InvalidateSetupArea", [](CDrawMain& d) { d.InvalidateSetupArea(); },
            { g_rcCentreFrameTall, g_rcButtonBar } },
        { "InvalidateMuteIcon", [](CDrawMain& d) { d.InvalidateMuteIcon(); }, { g_rcMuteIcon } },
        { "InvalidateLockIcon", [](CDrawMain& d) { d.InvalidateLockIcon(); }, { g_rcLockIcon } },
        { "InvalidateInfoLine", [](CDrawMain& d) { d.InvalidateInfoLine(); }, { g_rcInfoLine } },
        { "InvalidateDownloadAnimation", [](CDrawMain& d) { d.InvalidateDownloadAnimation(); },
            { g_rcDownloadAnimation } },
        { "SetBarPosition", [](CDrawMain& d) { d.SetBarPosition(1); }, { g_rcBarMoveButton } },
        { "SetAutoHideIndicator", [](CDrawMain& d) { d.SetAutoHideIndicator(2); }, { g_rcTimerButton } },
        { "SetAutoHideIndicator(4)", [](CDrawMain& d) { d.SetAutoHideIndicator(4); }, {} },
        { "SetAutoHideIndicator(-1)", [](CDrawMain& d) { d.SetAutoHideIndicator(-1); }, {} },
        { "InvalidateBTIcon", [](CDrawMain& d) { d.InvalidateBTIcon(); }, { g_rcBTIcon } },
        { "InvalidateAudioBarBTIcon", [](CDrawMain& d) { d.InvalidateAudioBarBTIcon(); }, { g_rcAudioBarBTIcon } },
    };
    return sequences;
}

TEST_F(TavrinDrawMainTest, InvalidationSequences)
{
    ASSERT_TRUE(InitDraw());
    for (const Sequence& s : Sequences()) {
        invalidations.Clear();
        s.call(draw);
        bool erase = false;
        EXPECT_EQ(invalidations.RectsOf(owner.m_hWnd, &erase), s.rects) << s.name;
        EXPECT_FALSE(erase) << s.name;
    }
}

TEST_F(TavrinDrawMainTest, NothingInvalidatedBeforeInit)
{
    for (const Sequence& s : Sequences())
        s.call(draw);
    draw.InvalidateBar();
    EXPECT_TRUE(invalidations.RectsOf(owner.m_hWnd).empty());
    // Setters still store; the popup alone needs a window.
    CDrawMain fresh;
    fresh.ShowPopupScreen();
    EXPECT_EQ(fresh.GetAudioScreen(), SCREEN_OFF);
    fresh.ShowSetupScreen();
    EXPECT_EQ(fresh.GetAudioScreen(), SCREEN_SETUP);
}

TEST_F(TavrinDrawMainTest, AudioBarTypeInvalidatesTheBarOnceATargetIsSet)
{
    ASSERT_TRUE(InitDraw());
    draw.SetDisplayType(DISPLAY_AUDIO_BAR);
    EXPECT_TRUE(invalidations.RectsOf(owner.m_hWnd).empty());
    EXPECT_EQ(draw.GetDisplayType(), DISPLAY_AUDIO_BAR);
    ASSERT_TRUE(PaintType(DISPLAY_FULL));
    invalidations.Clear();
    draw.SetDisplayType(DISPLAY_AUDIO_BAR);
    EXPECT_EQ(invalidations.RectsOf(owner.m_hWnd), std::vector<RECT> { MakeRect(0, 0, 800, 48) });
    invalidations.Clear();
    draw.SetDisplayType(DISPLAY_HIDDEN);
    EXPECT_TRUE(invalidations.RectsOf(owner.m_hWnd).empty());
}

TEST_F(TavrinDrawMainTest, ClockTickInvalidatesByAudioMode)
{
    ASSERT_TRUE(InitDraw());
    const CTime first(2026, 12, 12, 9, 30, 0);
    const CTime second(2026, 12, 12, 9, 30, 20);
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_OFF;
    draw.OnClockTick(first);
    EXPECT_EQ(invalidations.RectsOf(owner.m_hWnd), Join(All(g_rcClockDigits), { g_rcClockDate }));
    invalidations.Clear();
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_RADIO;
    draw.OnClockTick(second);
    EXPECT_EQ(invalidations.RectsOf(owner.m_hWnd), All(g_rcSmallClockDigits));
    invalidations.Clear();
    draw.OnClockTick(second);
    EXPECT_TRUE(invalidations.RectsOf(owner.m_hWnd).empty());
    EXPECT_EQ(draw.GetLastClockTime(), second);
}

TEST(TavrinDrawMainClockTest, StartsAtTheCurrentTime)
{
    const CTime before = CTime::GetCurrentTime();
    CDrawMain draw;
    EXPECT_GE(draw.GetLastClockTime(), before);
    EXPECT_GT(draw.GetLastClockTime().GetYear(), 1970);
}

// ---- Bluetooth icons and text ----

TEST_F(TavrinDrawMainTest, BluetoothIconsByState)
{
    ASSERT_TRUE(InitDraw());
    const RECT frameOfBT = MakeRect(g_rcBTIcon.left, g_rcBTIcon.top, 27, 27);
    for (int state : { -1, 0, 1, 2, 3, 4 }) {
        g_AudioDiscInfo.BTIcon = state;
        ASSERT_TRUE(PaintType(DISPLAY_FULL));
        draw.DrawBluetooth(fullWork.GetDC());
        if (state >= 1 && state <= 3)
            EXPECT_TRUE(ShowsBitmap(fullWork, frameOfBT, IDB_BT_ICON, POINT { 0, (state - 1) * 27 }, 1)) << state;
        else
            EXPECT_TRUE(ShowsBackground(fullWork, g_rcBTIcon)) << state;

        ASSERT_TRUE(PaintType(DISPLAY_AUDIO_BAR));
        draw.DrawAudioBarBTIcon(barWork.GetDC());
        draw.DrawAudioBarCallIcon(barWork.GetDC());
        const bool icon = state >= 1 && state <= 3;
        EXPECT_TRUE(icon ? ShowsBitmap(barWork, g_rcAudioBarBTIcon, IDB_AUDIO_BAR_BT_ICONS, POINT {}, 1)
                         : ShowsBitmap(barWork, g_rcAudioBarBTIcon, IDB_AUDIO_BAR_BACKGROUND,
                             POINT { g_rcAudioBarBTIcon.left, g_rcAudioBarBTIcon.top }, 1))
            << state;
        EXPECT_TRUE(state == 3 ? ShowsBitmap(barWork, g_rcAudioBarCallIcon, IDB_AUDIO_BAR_BT_ICONS, POINT { 0, 23 }, 1)
                               : ShowsBitmap(barWork, g_rcAudioBarCallIcon, IDB_AUDIO_BAR_BACKGROUND,
                                   POINT { g_rcAudioBarCallIcon.left, g_rcAudioBarCallIcon.top }, 1))
            << state;
    }
}

TEST_F(TavrinDrawMainTest, BluetoothAudioText)
{
    ASSERT_TRUE(InitDraw());
    struct Case {
        int count;
        std::u16string text;
        std::u16string shown;
    };
    const Case cases[] = { { 0, u"ignored", u"MP3 Play" }, { 1, u"", u"" }, { 2, u"노래", u"노래" } };
    for (const Case& c : cases) {
        auto record = std::make_unique<AudioStringData>();
        record->Text422Attributes[1] = 24;
        record->Text422Count = c.count;
        platform::CopyText(&record->Text422Texts[0], c.text);
        g_K7422StringHistory[24] = CK7422StringData {};
        ASSERT_TRUE(g_StringDataStore.Store422StringData(*record));
        platform::gfx::TextRecorder texts;
        draw.DrawAudioBarBTAudio(barWork.GetDC());
        const auto calls = texts.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, c.shown);
        EXPECT_EQ(calls[0].point.x, 441);
        EXPECT_EQ(calls[0].point.y, 15);
        EXPECT_EQ(calls[0].clip, g_rcAudioBarBTText);
        EXPECT_EQ(calls[0].align, TA_CENTER);
        EXPECT_EQ(calls[0].textColour, RGB(0, 0, 0));
        EXPECT_EQ(calls[0].fontAsked.lfHeight, 18);
    }
}

// ---- the picture ----

TEST(TavrinPictureConversionTest, Rgb332ToColour)
{
    const std::pair<BYTE, COLORREF> cases[] = { { 0x00, RGB(0, 0, 0) }, { 0xFF, RGB(230, 226, 197) },
        { 0xE0, RGB(230, 0, 0) }, { 0x1C, RGB(0, 226, 0) }, { 0x03, RGB(0, 0, 197) }, { 0x92, RGB(131, 129, 131) } };
    for (const auto& [byte, colour] : cases)
        EXPECT_EQ(CDrawMain::Rgb565ToColorRef(CDrawMain::Rgb332ToRgb565(byte)), colour) << int(byte);
    // No byte gives the key colour.
    for (int b = 0; b < 256; ++b)
        EXPECT_NE(CDrawMain::Rgb565ToColorRef(CDrawMain::Rgb332ToRgb565(static_cast<BYTE>(b))), 0x0000FF72u);
}

TEST_F(TavrinDrawMainTest, RenderKeepsKindsOfPictureScreensOnly)
{
    ASSERT_TRUE(InitDraw());
    std::vector<BYTE> pixels(kPicturePixels, 0xFF);
    draw.RenderPicture(nullptr, 5, AUDIO_MODE_CD_PLAY);
    EXPECT_EQ(draw.GetPictureTick(), 0u);
    EXPECT_EQ(draw.GetPictureKind(), 0);

    draw.RenderPicture(pixels.data(), 100, AUDIO_MODE_IPOD_PLAY);
    EXPECT_EQ(draw.GetPictureKind(), AUDIO_MODE_IPOD_PLAY);
    draw.RenderPicture(pixels.data(), 200, AUDIO_MODE_IPOD_READING);
    EXPECT_EQ(draw.GetPictureKind(), AUDIO_MODE_IPOD_PLAY); // kind 30 is not taken
    EXPECT_EQ(draw.GetPictureTick(), 200u);

    draw.DrawPicture(fullWork.GetDC());
    EXPECT_EQ(
        PixelOf(fullWork, g_rcPicture.left, g_rcPicture.top), platform::gfx::PixelFromColorRef(RGB(230, 226, 197)));
    EXPECT_EQ(PixelOf(fullWork, g_rcPicture.right - 1, g_rcPicture.bottom - 1),
        platform::gfx::PixelFromColorRef(RGB(230, 226, 197)));
}

// ---- layout ----

TEST(TavrinLayoutTest, ButtonSetsCoverTheBarExactly)
{
    auto covers = [](const auto& cells) {
        LONG x = g_rcButtonBar.left;
        for (const RECT& cell : cells) {
            if (cell.left != x || cell.top != g_rcButtonBar.top || cell.bottom != g_rcButtonBar.bottom)
                return false;
            x = cell.right;
        }
        return x == g_rcButtonBar.right;
    };
    EXPECT_TRUE(covers(g_rcButtonsOf5));
    EXPECT_TRUE(covers(g_rcButtonsOf4));
    EXPECT_TRUE(covers(g_rcButtonsOf3));
    EXPECT_TRUE(covers(g_rcButtonsOf2));
}

TEST(TavrinLayoutTest, CopiesEqualTheirSources)
{
    EXPECT_EQ(g_rcVoltageDigits, g_rcVoltageDigitsOnClock);
    EXPECT_EQ(g_rcOutsideTempDigits, g_rcOutsideTempDigitsOnClock);
    EXPECT_EQ(g_rcAudioBarInfoText, g_rcAudioBarText);
    EXPECT_EQ(g_rcSetupLine2, g_rcPopupLine2);
    EXPECT_EQ(g_rcAudioBarBTText, g_rcAudioBarMessage);
}

TEST(TavrinLayoutTest, PlacesStayInsideTheirSpaces)
{
    const RECT full[] = { g_rcCentre, g_rcClockPanel, g_rcButtonBar, g_rcVolume, g_rcPicture, g_rcFirmwareNotice,
        g_rcDownloadAnimation, g_rcSourceSpareText, g_rcLoadingText, g_rcCallKeypad, g_rcTimerButton, g_rcHideButton,
        g_rcClimateArea, g_rcFanSpeedLeft, g_rcDriverTempBack, g_rcPassengerTempBack, g_rcScrollBar };
    for (const RECT& r : full) {
        EXPECT_GE(r.top, 48);
        EXPECT_LE(r.bottom, 528);
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.right, 800);
    }
    for (const RECT& r : g_rcCallKeys)
        EXPECT_TRUE(r.top >= 48 && r.bottom <= 528);
    // The spare icon lies wholly below the buffer; the empty track row has no area.
    EXPECT_GE(g_rcSourceSpareIcon.top, 528);
    EXPECT_EQ(g_rcTrackTextRows[4].right - g_rcTrackTextRows[4].left, 0);
    const RECT bar[] = { g_rcAudioBar, g_rcAudioBarText, g_rcAudioBarCallIcon, g_rcBarMoveButton, g_rcBarHideButton,
        g_rcAHUBarAirflowMode, g_rcAHUBarPassengerTempBack, g_rcAudioBarMessage };
    for (const RECT& r : bar)
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 800 && r.bottom <= 48);
    // A keypad row is exactly as wide as the keypad.
    EXPECT_EQ(g_rcCallKeys[7].right - g_rcCallKeys[0].left, g_rcCallKeypad.right - g_rcCallKeypad.left);
}

}
