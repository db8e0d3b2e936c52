// Whole paints of the full screen (CDrawMain::Paint, type 0): which
// painters the dispatcher calls for mode, screen, popup, choice screens,
// band and setup position, read back at probe points, with the climate
// layer drawn over them.
#include "tests/Tavrin/paint/audio/AudioFixture.h"

#include <climits>

using namespace velka::test;

namespace {

using AudioScreenDispatchTest = AudioFixture;
using Page = DrawMainTestAccess::SetupPage;

// An int, because the probes compare it with what IdAt returns. A probe that equals it shows a
// pixel of the background bitmap, while IdAt gives -1 for text or the key colour, so the two can't
// be confused.
constexpr int kBackground = IDB_BACKGROUND;

// One row: the record values and screen to set before a paint, then what the probes must find
// after it. The rows are filled by position, so a new field in the middle shifts the values of
// each row.
struct DispatchCase {
    const char* name;
    int mode;
    int screen;
    int popup;
    int barActive; // Indicator1
    int modeChoice; // Indicator2
    int mediaChoice; // Indicator3
    int band;
    std::array<int, 4> setup; // category, item, sub-item, page byte
    // Frames are 37 pixels high, so frame 4 is compared from y 148 of the sheet. With a mode other
    // than 0, -1 demands plain background at the title's place; with mode 0 the place isn't
    // checked.
    int title; // frame of the title sheet, -1 none
    int centre; // the bitmap at (134, 140)
    int bar; // the bitmap at (225, 365)
    // The mute record is on in each row, so false means that the icon must not show although mute
    // is set.
    bool mute;
};

// Category 1 with item 0, for the rows where the setup position doesn't matter. The "CD, setup
// screen" row uses it to show that the setup screen alone brings up no setup page: mode 4 leaves
// the centre as background.
const std::array<int, 4> kNoSetup { 1, 0, 0, 0 };

// Rows differ from a neighbour in few values, so a failure points at one choice. "AM" has mode 1
// and an active bar and expects 332 at the bar; "radio band choice" adds Indicator2 and expects
// 386 in the centre and bare background at the bar. "band choice before media" sets both choices
// and expects 386, not 308, so the order of the two tests in the dispatcher matters. The last two
// rows hold the modes just outside the range at both ends.
const DispatchCase kCases[] = {
    { "clock", 0, SCREEN_OFF, 0, 1, 0, 0, 2, kNoSetup, -1, 349, 349, false },
    { "clock under a popup", 0, SCREEN_SOURCE, 1, 1, 0, 0, 2, kNoSetup, -1, 369, 369, false },
    { "CD", 4, SCREEN_SOURCE, 0, 1, 0, 0, 0, kNoSetup, 0, 285, 336, true },
    { "CD, screen off", 4, SCREEN_OFF, 0, 1, 0, 0, 0, kNoSetup, -1, kBackground, 336, false },
    { "CD, phone screen", 4, SCREEN_PHONE, 0, 0, 0, 0, 0, kNoSetup, -1, kBackground, 313, false },
    { "CD under a popup", 4, SCREEN_SOURCE, 1, 1, 0, 0, 0, kNoSetup, 0, 369, 369, false },
    { "CD, setup screen", 4, SCREEN_SETUP, 0, 1, 0, 0, 0, kNoSetup, 0, kBackground, 336, false },
    { "AM", 1, SCREEN_SOURCE, 0, 1, 0, 0, 1, kNoSetup, 3, 285, 332, true },
    { "radio without a band", 1, SCREEN_SOURCE, 0, 1, 0, 0, 0, kNoSetup, -1, 285, 332, false },
    { "FM 2 presets", 2, SCREEN_SOURCE, 0, 0, 0, 0, 3, kNoSetup, 5, 285, 313, true },
    { "radio band choice", 1, SCREEN_SOURCE, 0, 1, 1, 0, 2, kNoSetup, 4, 386, kBackground, false },
    { "phone menu", 33, SCREEN_SOURCE, 0, 1, 1, 0, 0, kNoSetup, 8, 359, 334, false },
    { "phone menu closed", 33, SCREEN_SOURCE, 0, 1, 0, 0, 0, kNoSetup, 8, kBackground, 334, false },
    { "media choice", 16, SCREEN_SOURCE, 0, 1, 0, 1, 0, kNoSetup, 6, 308, kBackground, false },
    { "band choice before media", 16, SCREEN_SOURCE, 0, 1, 1, 1, 1, kNoSetup, 6, 386, kBackground, false },
    { "radio list", 3, SCREEN_SOURCE, 0, 1, 0, 0, 2, kNoSetup, 4, 286, 334, false },
    { "CD list", 5, SCREEN_SOURCE, 0, 1, 0, 0, 0, kNoSetup, 0, 286, 334, false },
    { "information", 6, SCREEN_SOURCE, 0, 1, 0, 0, 0, kNoSetup, 0, 369, 369, false },
    { "CD reading", 14, SCREEN_SOURCE, 0, 1, 0, 0, 0, kNoSetup, 0, 300, 300, false },
    { "USB play", 19, SCREEN_SOURCE, 0, 1, 0, 0, 0, kNoSetup, 6, 285, 317, true },
    { "My Music play", 23, SCREEN_SOURCE, 0, 1, 0, 0, 0, kNoSetup, 11, 285, 319, true },
    { "iPod play", 27, SCREEN_SOURCE, 0, 1, 0, 0, 0, kNoSetup, 1, 285, 315, true },
    { "iPod list", 28, SCREEN_SOURCE, 0, 1, 0, 0, 0, kNoSetup, 1, 286, 334, false },
    { "AUX", 31, SCREEN_SOURCE, 0, 1, 0, 0, 0, kNoSetup, 7, 300, 300, true },
    { "Bluetooth audio", 32, SCREEN_SOURCE, 0, 1, 0, 0, 0, kNoSetup, 10, 300, 300, true },
    { "incoming call", 37, SCREEN_SOURCE, 0, 1, 0, 0, 0, kNoSetup, 8, 287, kBackground, false },
    { "recent calls", 34, SCREEN_SOURCE, 0, 1, 0, 0, 0, kNoSetup, 8, 286, 328, false },
    { "setup mode, source screen", 39, SCREEN_SOURCE, 0, 0, 0, 0, 0, kNoSetup, 9, kBackground, 334, false },
    { "setup top", 39, SCREEN_SETUP, 0, 0, 0, 0, 0, { 2, 0, 0, 0 }, 9, 402, 334, false },
    { "setup under a popup", 39, SCREEN_SETUP, 1, 0, 0, 0, 0, { 2, 0, 0, 0 }, 9, 369, 369, false },
    { "setup memory page", 39, SCREEN_SETUP, 0, 0, 0, 0, 0, { 5, 3, 0, 1 }, 9, 287, kBackground, false },
    { "setup microphone page keeps the bar", 39, SCREEN_SETUP, 0, 0, 0, 0, 0, { 4, 6, 0, 0x21 }, 9, 287, 334, false },
    { "mode 40", 40, SCREEN_SOURCE, 0, 1, 0, 0, 0, kNoSetup, -1, kBackground, kBackground, false },
    { "mode -1", -1, SCREEN_SOURCE, 0, 1, 0, 0, 0, kNoSetup, -1, kBackground, kBackground, false },
};

TEST_F(AudioScreenDispatchTest, WhatEachScreenDraws)
{
    for (const DispatchCase& c : kCases) {
        // The records are globals, so whatever the previous row set would leak into this one. The
        // reset has to come before the assignments below, or it would wipe them.
        ResetRecords();
        g_StringDataStore.Clear();
        g_StringDataStore.Init();
        AudioNormalInfo& info = g_AudioNormalInfo;
        info.AudioMode = c.mode;
        info.PopupActive = c.popup;
        info.Indicator1 = c.barActive;
        info.Indicator2 = c.modeChoice;
        info.Indicator3 = c.mediaChoice;
        info.SetupCategory = c.setup[0];
        info.SetupItem = c.setup[1];
        info.SetupSubItem = c.setup[2];
        info.SetupRawValue = static_cast<BYTE>(c.setup[3]);
        // From here on the volume, mute, lock and disc icon are switched on for each row. If one
        // of them is absent after the paint, the dispatcher left it out or something was drawn
        // over it; the record can't be the cause.
        info.Indicator0 = 1;
        info.Volume = 12;
        info.Mute = 1;
        info.Lock = 1;
        g_AudioRadioInfo.RadioBand = c.band;
        g_AudioDiscInfo.DiscIcon = 1;
        SetScreen(c.screen);
        PaintFull();

        // Mode 0 is the clock, which has no source header, so the checks below split on the mode
        // and not on the screen: the "clock under a popup" row asks for the source screen and
        // still counts as clock.
        const bool source = c.mode != AUDIO_MODE_OFF;
        if (c.title >= 0) {
            EXPECT_TRUE(Shows(g_rcSourceTitle, 438, { 0, 37 * c.title })) << c.name;
        } else if (source) {
            EXPECT_TRUE(ShowsBackground(g_rcSourceTitle)) << c.name;
        }
        // Both probes sit just inside a corner. The bar starts at (221, 360), so (225, 365) is 4
        // pixels in and 5 down, within the first button. A popup covers both points, which is why
        // its rows expect 369 twice.
        EXPECT_EQ(IdAt(134, 140), c.centre) << c.name;
        EXPECT_EQ(IdAt(225, 365), c.bar) << c.name;
        if (source) {
            // The fixture's clock stands at 13:07, so the last place of the small clock shows the
            // pm frame, which starts at x 26 of its sheet.
            EXPECT_TRUE(Shows(g_rcSmallClockDigits[5], 436, { 26, 0 })) << c.name;
            // The volume bar lies over the disc icon's place.
            EXPECT_TRUE(Shows(MakeRect(423, 98, 26, 25), 305)) << c.name;
            EXPECT_TRUE(ShowsSprite(g_rcLockIcon, 392)) << c.name;
        } else {
            // In clock mode other artwork may lie at these places, so the test can't ask for
            // background. It only rules out the icon's own bitmap, at a pixel that the icon would
            // cover if it were drawn.
            EXPECT_NE(IdAt(g_rcDiscIcon.left + 5, g_rcDiscIcon.top + 5), 292) << c.name;
            EXPECT_NE(IdAt(430, 100), 305) << c.name;
            EXPECT_NE(IdAt(g_rcLockIcon.left + 11, g_rcLockIcon.top + 11), 392) << c.name;
        }
        // The mute icon is expected on just the rows with a playing or tuned source in full view.
        // A popup, a list, a choice screen or a call takes it away.
        if (c.mute) {
            EXPECT_TRUE(ShowsSprite(g_rcMuteIcon, 441)) << c.name;
        } else {
            // One pixel well inside the icon is enough here. Anything but the mute bitmap passes,
            // since a popup or a list may own the place.
            EXPECT_NE(IdAt(g_rcMuteIcon.left + 15, g_rcMuteIcon.top + 11), 441) << c.name;
        }
        // The climate layer lies over the audio screen.
        EXPECT_NE(IdAt(g_rcDriverTempBack.left + 2, g_rcDriverTempBack.top + 2), kBackground) << c.name;
    }
}

// Presets in mode 2 are drawn whatever the band; in mode 1 never.
TEST_F(AudioScreenDispatchTest, PresetPanelsOnlyInThePresetMode)
{
    // Two modes by two bands. Band 0 is the one that gets no title in mode 1, so it would expose a
    // painter that made the presets depend on a valid band.
    for (int mode : { 1, 2 }) {
        for (int band : { 0, 2 }) {
            ResetRecords();
            g_AudioNormalInfo.AudioMode = mode;
            g_AudioRadioInfo.RadioBand = band;
            SetScreen(SCREEN_SOURCE);
            PaintFull();
            // This probe is 32 pixels below the centre probe of the table above, where mode 2
            // still shows the frame, 285. The preset panels begin lower, so only a point such as y
            // 172 tells the two modes apart.
            EXPECT_EQ(IdAt(134, 172), mode == 2 ? 382 : 285) << mode << "/" << band;
        }
    }
}

// Asks the choosing function directly, without a paint, so pages can be checked whether or not
// they draw anything.
TEST_F(AudioScreenDispatchTest, EverySetupTableRow)
{
    struct Case {
        std::array<int, 4> position;
        Page page;
    };
    // Item 0 gives the top menu whatever the other values are, even for category 9. With an item,
    // a sub-item of 0 and a page byte of 0 give the category's list. Sub-item and page byte are
    // not interchangeable: for category 2, item 1, sub-item 1 gives Tone but page byte 1 gives
    // BalanceFader. The INT_MIN row checks that values far outside the table end in None.
    const Case cases[] = {
        { { 1, 0, 0, 0 }, Page::Top },
        { { 3, 0, 5, 9 }, Page::Top },
        { { 9, 0, 0, 0 }, Page::Top },
        { { 1, 1, 0, 0 }, Page::DisplayList },
        { { 1, 4, 0, 0 }, Page::DisplayList },
        { { 1, 1, 1, 0 }, Page::Brightness },
        { { 1, 1, 0, 1 }, Page::Brightness },
        { { 1, 6, 0, 1 }, Page::MP3Info },
        { { 1, 2, 1, 0 }, Page::DisplayList },
        { { 1, 3, 0, 2 }, Page::DisplayList },
        { { 1, 4, 1, 0 }, Page::None },
        { { 2, 1, 0, 0 }, Page::SoundList },
        { { 2, 1, 1, 0 }, Page::Tone },
        { { 2, 1, 3, 0 }, Page::Tone },
        { { 2, 1, 0, 1 }, Page::BalanceFader },
        { { 2, 1, 5, 0 }, Page::BalanceFader },
        { { 2, 3, 1, 0 }, Page::SpeedVolume },
        { { 2, 4, 0, 1 }, Page::VoiceVolume },
        { { 2, 2, 1, 0 }, Page::None },
        { { 3, 1, 0, 0 }, Page::None },
        { { 3, 1, 1, 1 }, Page::None },
        { { 4, 3, 0, 0 }, Page::PhoneList },
        { { 4, 1, 0, 1 }, Page::Pairing },
        { { 4, 2, 0, 0xF0 }, Page::PhoneEntry },
        { { 4, 3, 0, 2 }, Page::PhoneBookDownload },
        { { 4, 4, 1, 0 }, Page::PhoneList },
        { { 4, 5, 0, 1 }, Page::PhoneList },
        { { 4, 6, 0, 1 }, Page::MicrophoneLevel },
        { { 4, 7, 0, 17 }, Page::BluetoothOff },
        { { 4, 8, 0, 1 }, Page::None },
        { { 5, 3, 0, 0 }, Page::SystemList },
        { { 5, 3, 0, 1 }, Page::MemoryInfo },
        { { 5, 4, 1, 0 }, Page::VoiceMode },
        { { 5, 5, 0, 1 }, Page::Language },
        { { 5, 1, 0, 1 }, Page::None },
        { { 0, 1, 0, 1 }, Page::None },
        { { INT_MIN, INT_MIN, INT_MIN, 255 }, Page::None },
    };
    for (const Case& c : cases) {
        // The order of the four names must match the position array: category, item, sub-item,
        // page byte.
        const auto [category, item, subItem, page] = c.position;
        EXPECT_EQ(DrawMainTestAccess::ChooseSetupPage(category, item, subItem, page), c.page)
            << category << "/" << item << "/" << subItem << "/" << page;
    }
}

// The pages of this build reached through a paint: the top menu with its
// lit tile, and the system and microphone pages.
TEST_F(AudioScreenDispatchTest, SetupPagesThroughAPaint)
{
    // Only the top left 20 by 20 pixels of the probe rectangle are compared, against the bitmap
    // from the given source point.
    struct Case {
        std::array<int, 4> position;
        RECT probe;
        int id;
        POINT source;
    };
    // Category 2 lights the second tile, index 1, whose picture starts at y 82 of the sheet. The
    // last row expects 286 at (132, 136), the bitmap that the list screens show in the dispatch
    // table.
    const Case cases[] = {
        { { 2, 0, 0, 0 }, g_rcSetupCategoryTiles[1], 404, { 0, 82 } },
        { { 5, 3, 0, 1 }, g_rcSetupPage, 405, {} },
        { { 5, 4, 0, 1 }, g_rcSetupPage, 425, {} },
        { { 4, 6, 0, 1 }, g_rcSetupPage, 406, {} },
        { { 5, 5, 0, 1 }, MakeRect(132, 136, 40, 40), 286, {} },
    };
    for (const Case& c : cases) {
        ResetRecords();
        g_AudioNormalInfo.AudioMode = AUDIO_MODE_SETUP;
        g_AudioNormalInfo.SetupCategory = c.position[0];
        g_AudioNormalInfo.SetupItem = c.position[1];
        g_AudioNormalInfo.SetupSubItem = c.position[2];
        g_AudioNormalInfo.SetupRawValue = static_cast<BYTE>(c.position[3]);
        SetScreen(SCREEN_SETUP);
        PaintFull();
        // The corner is enough to tell which bitmap was laid down, and leaves out what a page
        // draws further inside.
        EXPECT_TRUE(Shows(MakeRect(c.probe.left, c.probe.top, 20, 20), c.id, c.source)) << c.id;
    }
}

// The registered-phone page picks the button bar's look during the paint:
// 2 and 3 its two rows, 4 none. Runs once that page is in the build.
TEST_F(AudioScreenDispatchTest, RegisteredPhoneRowsThroughAFullPaint)
{
    struct Case {
        int page;
        int connected; // integer 0 of the phone slot
        int look;
        int normal; // 0: no bar
    };
    // With page byte 0xF0 the connection value chooses the row: 2 gives look 2 with bitmap 326, 0
    // gives look 3 with 330. Page byte 0x50 gives look 4, where the bar's place stays background.
    const Case cases[] = {
        { 0xF0, 2, 2, 326 },
        { 0xF0, 0, 3, 330 },
        { 0x50, 1, 4, 0 },
    };
    for (const Case& c : cases) {
        ResetRecords();
        SetSlot422(25, 2, { u"Phone A", u"Phone B" }, { c.connected, 0 });
        g_AudioNormalInfo.AudioMode = AUDIO_MODE_SETUP;
        g_AudioNormalInfo.SetupCategory = 4;
        g_AudioNormalInfo.SetupItem = 2;
        g_AudioNormalInfo.SetupRawValue = static_cast<BYTE>(c.page);
        // The numbered rows need Indicator1 at 1, and SoundField 1 presses the first button, so
        // the paint must show one pressed and one normal button.
        g_AudioNormalInfo.Indicator1 = 1;
        g_AudioNormalInfo.SoundField = 1;
        SetScreen(SCREEN_SETUP);
        PaintFull();
        // The paint itself sets the look, so 0 afterwards means that no page chose one. The skip
        // leaves the whole test, not just this case.
        if (draw.GetButtonBarVariant() == 0)
            GTEST_SKIP() << "the registered-phone page is not in this build";
        EXPECT_EQ(draw.GetButtonBarVariant(), c.look) << c.page;
        if (c.normal == 0) {
            EXPECT_TRUE(ShowsBackground(g_rcButtonBar)) << c.page;
        } else {
            // The pressed sheet has the id after the normal one, 327 for 326 and 331 for 330. The
            // third button starts at x 459, which is 238 from the bar's left edge at 221, hence
            // the source x below.
            EXPECT_TRUE(Shows(g_rcButtonsOf3[0], c.normal + 1)) << c.page; // pressed button 1
            EXPECT_TRUE(Shows(g_rcButtonsOf3[2], c.normal, { 238, 0 })) << c.page;
        }
    }
}

// Each paint starts from the bar's own look.
TEST_F(AudioScreenDispatchTest, EveryPaintResetsTheBarLook)
{
    // Plants a look as an earlier setup page would leave it. The CD screen chooses none, so only
    // the reset at the start of a paint can bring it back to 0.
    DrawMainTestAccess::SetButtonBarLook(draw, 3);
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_CD_PLAY;
    SetScreen(SCREEN_SOURCE);
    PaintFull();
    EXPECT_EQ(draw.GetButtonBarVariant(), 0);
}

}
