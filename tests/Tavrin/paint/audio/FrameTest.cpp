// The clock screen, the small clock, the source title and the bottom button
// bar, each called alone on a copy of the background.
#include "tests/Tavrin/paint/audio/AudioFixture.h"

#include <climits>
#include <functional>

using namespace velka::test;

namespace {

using AudioScreenFrameTest = AudioFixture;

// Both clocks take their time from the last tick, so the tick must come before the painters.
TEST_F(AudioScreenFrameTest, ClockTimes)
{
    struct Case {
        int hour;
        int minute;
        std::array<int, 4> digits;
        bool pm;
    };
    // The hours where a 12-hour clock goes wrong: midnight reads 12 am, noon 12 pm, 13 becomes 01
    // and 23 becomes 11 pm. Hours below ten keep their leading zero.
    const Case cases[] = {
        { 0, 5, { 1, 2, 0, 5 }, false },
        { 12, 0, { 1, 2, 0, 0 }, true },
        { 13, 7, { 0, 1, 0, 7 }, true },
        { 23, 59, { 1, 1, 5, 9 }, true },
        { 9, 30, { 0, 9, 3, 0 }, false },
    };
    for (const Case& c : cases) {
        draw.OnClockTick(CTime(2013, 9, 11, c.hour, c.minute, 0));
        Fresh();
        draw.DrawClockScreen(dc());
        draw.DrawSmallClock(dc());
        // Cell 2 is the colon and cell 5 the am/pm mark, so the four digits go to cells 0, 1, 3
        // and 4. A digit's picture lies at its value times the cell's own width in the sheet.
        const std::size_t digitCells[] = { 0, 1, 3, 4 };
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t i = digitCells[k];
            EXPECT_TRUE(ShowsSprite(g_rcClockDigits[i], 354, { Width(g_rcClockDigits[i]) * c.digits[k], 0 }))
                << c.hour << ":" << c.minute << " cell " << i;
            EXPECT_TRUE(ShowsSprite(g_rcSmallClockDigits[i], 341, { Width(g_rcSmallClockDigits[i]) * c.digits[k], 0 }))
                << c.hour << ":" << c.minute << " small cell " << i;
        }
        // The colon comes from a fixed x in each sheet, behind the digits, whatever the time.
        EXPECT_TRUE(ShowsSprite(g_rcClockDigits[2], 354, { 650, 0 }));
        EXPECT_TRUE(ShowsSprite(g_rcSmallClockDigits[2], 341, { 130, 0 }));
        EXPECT_TRUE(Shows(g_rcClockDigits[5], 348, { c.pm ? 65 : 0, 0 })) << c.hour;
        EXPECT_TRUE(Shows(g_rcSmallClockDigits[5], 436, { c.pm ? 26 : 0, 0 })) << c.hour;
    }
}

TEST_F(AudioScreenFrameTest, ClockScreenPanelTitleAndDate)
{
    Fresh();
    platform::gfx::TextRecorder texts;
    draw.DrawClockScreen(dc());
    // Only the top 60 rows of the panel are compared; the title, digits and date are drawn over
    // it.
    EXPECT_TRUE(Shows(MakeRect(38, 135, 725, 60), 349));
    EXPECT_TRUE(Shows(g_rcClockTitle, 355));
    const auto calls = texts.Calls();
    // The digits are bitmaps, so the date is the only text that the recorder sees.
    ASSERT_EQ(calls.size(), 1u);
    // The date is that of the fixture's clock, centred on x 400. The colour is red 255, green 126,
    // blue 0.
    EXPECT_TRUE(IsText(calls[0], u"2013.09.11 수요일", 23, { 400, 373 }, g_rcClockDate, TA_CENTER, 0x00007EFF));
    // A width of 0 lets GDI choose the character width that fits the font's height, so the letters
    // aren't stretched.
    EXPECT_EQ(calls[0].fontAsked.lfWidth, 0);
}

TEST_F(AudioScreenFrameTest, WeekdayNames)
{
    // Sunday first, so that the index is also the number of days after 8 September: index 3 is the
    // 11th, a Wednesday.
    const std::u16string names[] = { u"일요일", u"월요일", u"화요일", u"수요일", u"목요일", u"금요일", u"토요일" };
    for (int day = 0; day < 7; ++day) {
        draw.OnClockTick(CTime(2013, 9, 8 + day, 10, 0, 0)); // 8 September 2013 was a Sunday
        // A new recorder for each day, so its first call is that day's text. The digits pile up in
        // the work buffer, which doesn't matter as only the text is read.
        platform::gfx::TextRecorder texts;
        draw.DrawClockTimeAndDate(dc());
        ASSERT_EQ(texts.Calls().size(), 1u);
        EXPECT_EQ(texts.Calls()[0].text, platform::FormatText(u"2013.09.%02d ", 8 + day) + names[day]);
    }
}

TEST_F(AudioScreenFrameTest, SourceTitleByModeAndBand)
{
    struct Case {
        int mode;
        int band;
        int frame; // -1: no title
    };
    // Modes 1 to 3 take the frame from the band, band + 2, so bands 1 to 3 give frames 3 to 5 and
    // bands 0 and 4 give no title. The other modes ignore the band, and the rows take both ends of
    // the ranges that share a frame, such as 16 and 22 for frame 6. Modes 0, 40 and the negative
    // ones have no title, even with a valid band.
    const Case cases[] = { { 1, 1, 3 }, { 2, 2, 4 }, { 3, 3, 5 }, { 1, 0, -1 }, { 1, 4, -1 }, { 4, 0, 0 }, { 15, 0, 0 },
        { 16, 0, 6 }, { 22, 0, 6 }, { 23, 0, 11 }, { 26, 0, 11 }, { 27, 0, 1 }, { 30, 0, 1 }, { 31, 0, 7 },
        { 32, 0, 10 }, { 33, 0, 8 }, { 38, 0, 8 }, { 39, 0, 9 }, { 0, 2, -1 }, { 40, 0, -1 }, { -1, 0, -1 },
        { INT_MIN, 2, -1 } };
    for (const Case& c : cases) {
        g_AudioNormalInfo.AudioMode = c.mode;
        g_AudioRadioInfo.RadioBand = c.band;
        Fresh();
        draw.DrawSourceTitle(dc());
        if (c.frame < 0) {
            EXPECT_TRUE(ShowsBackground(g_rcSourceTitle)) << c.mode << "/" << c.band;
        } else {
            EXPECT_TRUE(Shows(g_rcSourceTitle, 438, { 0, 37 * c.frame })) << c.mode << "/" << c.band;
        }
    }
}

TEST_F(AudioScreenFrameTest, CentreFrames)
{
    Fresh();
    draw.DrawCentreFrame(dc());
    EXPECT_TRUE(Shows(g_rcCentreFrame, 285));
    // The normal frame must end above y 360, as the button bar takes the strip below it.
    EXPECT_TRUE(ShowsBackground(MakeRect(132, 360, 536, 54)));
    // Drawn on top of the first frame without a fresh background, so the tall frame must cover it
    // completely.
    draw.DrawMessageFrame(dc());
    EXPECT_TRUE(Shows(g_rcCentreFrameTall, 300));
}

// What the bar shows: a single button, a numbered row with a pressed
// button copied into its cell, or nothing.
struct BarCase {
    const char* name;
    int mode;
    int active; // Indicator1
    int pressed; // SoundField
    // Looks 2 and 3 replace the row that the mode would choose, and 4 removes it.
    int look;
    int normal; // 0: no bar
    // With 0 the whole bar must be the normal bitmap, and the two fields below aren't used.
    int pressedId;
    RECT cell;
    // The cell's left edge less the bar's left edge at 221, since the pressed sheet has the same
    // layout as the normal one: a cell at 401 is read from x 180.
    LONG sourceX;
};

TEST_F(AudioScreenFrameTest, ButtonBarByModeIndicatorAndPressedButton)
{
    const RECT none {};
    // Button widths differ between rows, so the cells can't be worked out from the number of
    // buttons alone. A pressed number outside the row, such as 4 of 3 or INT_MIN, must leave the
    // normal row. Indicator1 chooses between the numbered row at 1 and the single button at 0, and
    // 2 shows nothing. The looks count only for the numbered row: "look 4 menu" still has its
    // button.
    const BarCase cases[] = {
        { "CD 3", 4, 1, 3, 0, 336, 337, MakeRect(401, 360, 90, 54), 180 },
        { "CD 2nd 1", 7, 1, 1, 0, 336, 337, MakeRect(221, 360, 90, 54), 0 },
        { "USB 5", 16, 1, 5, 0, 317, 318, MakeRect(500, 360, 81, 54), 279 },
        { "MP3 CD 2", 8, 1, 2, 0, 317, 318, MakeRect(299, 360, 67, 54), 78 },
        { "My Music 4", 23, 1, 4, 0, 319, 325, MakeRect(433, 360, 67, 54), 212 },
        { "My Music list 2", 24, 1, 2, 0, 320, 321, MakeRect(401, 360, 180, 54), 180 },
        { "My Music list 2nd 4", 25, 1, 4, 0, 322, 324, MakeRect(491, 360, 90, 54), 270 },
        { "iPod 3", 27, 1, 3, 0, 315, 316, MakeRect(459, 360, 122, 54), 238 },
        { "radio 2", 1, 1, 2, 0, 332, 333, MakeRect(341, 360, 118, 54), 120 },
        { "recent calls 1", 34, 1, 1, 0, 328, 329, MakeRect(221, 360, 180, 54), 0 },
        { "radio none pressed", 2, 1, 0, 0, 332, 0, none, 0 },
        { "radio 4 of 3", 1, 1, 4, 0, 332, 0, none, 0 },
        { "radio -1", 1, 1, -1, 0, 332, 0, none, 0 },
        { "radio INT_MIN", 1, 1, INT_MIN, 0, 332, 0, none, 0 },
        { "radio menu", 1, 0, 2, 0, 313, 0, none, 0 },
        { "setup menu", 39, 0, 1, 0, 334, 0, none, 0 },
        { "setup active", 39, 1, 1, 0, 0, 0, none, 0 },
        { "USB list 2 menu", 21, 0, 0, 0, 313, 0, none, 0 },
        { "USB list 2 active", 21, 1, 1, 0, 0, 0, none, 0 },
        { "USB list", 17, 1, 1, 0, 334, 0, none, 0 },
        { "radio list", 3, 0, 0, 0, 334, 0, none, 0 },
        { "phone menu", 33, 1, 2, 0, 334, 0, none, 0 },
        { "indicator 2", 4, 2, 1, 0, 0, 0, none, 0 },
        { "clock", 0, 1, 1, 0, 0, 0, none, 0 },
        { "info", 6, 1, 1, 0, 0, 0, none, 0 },
        { "call", 37, 1, 1, 0, 0, 0, none, 0 },
        { "mode 40", 40, 1, 1, 0, 0, 0, none, 0 },
        { "connect row 3", 39, 1, 3, 2, 326, 327, MakeRect(459, 360, 122, 54), 238 },
        { "disconnect row 1", 39, 1, 1, 3, 330, 331, MakeRect(221, 360, 120, 54), 0 },
        { "look 4", 39, 1, 1, 4, 0, 0, none, 0 },
        { "look 4 menu", 39, 0, 1, 4, 334, 0, none, 0 },
    };
    for (const BarCase& c : cases) {
        ResetRecords();
        g_AudioNormalInfo.AudioMode = c.mode;
        g_AudioNormalInfo.Indicator1 = c.active;
        g_AudioNormalInfo.SoundField = c.pressed;
        // The look belongs to the drawing object and not to the records, so the reset above
        // doesn't touch it. The painter is called directly here, without the paint that would set
        // it back to 0.
        DrawMainTestAccess::SetButtonBarLook(draw, c.look);
        Fresh();
        draw.DrawButtonBar(dc());
        if (c.normal == 0) {
            EXPECT_TRUE(ShowsBackground(g_rcButtonBar)) << c.name;
            continue;
        }
        if (c.pressedId == 0) {
            EXPECT_TRUE(Shows(g_rcButtonBar, c.normal)) << c.name;
            continue;
        }
        EXPECT_TRUE(Shows(c.cell, c.pressedId, { c.sourceX, 0 })) << c.name;
        // The parts left and right of the pressed cell must still be the normal row, which shows
        // that the copy kept to its cell. At either end of the bar one part has no width and is
        // skipped.
        if (c.cell.left > g_rcButtonBar.left) {
            EXPECT_TRUE(Shows(MakeRect(221, 360, c.cell.left - 221, 54), c.normal)) << c.name;
        }
        if (c.cell.right < g_rcButtonBar.right) {
            EXPECT_TRUE(Shows(MakeRect(c.cell.right, 360, g_rcButtonBar.right - c.cell.right, 54), c.normal,
                { c.cell.right - 221, 0 }))
                << c.name;
        }
    }
}

TEST_F(AudioScreenFrameTest, ButtonBarSuppression)
{
    struct Case {
        const char* name;
        std::function<void()> set;
        int normal; // 0: no bar
    };
    // Most of these hide the bar that the starting state would show. The popup hides it for the
    // radio, yet the microphone page keeps its button under one, and the phone menu keeps its
    // button in spite of Indicator2.
    const Case cases[] = {
        { "radio choice", [] { g_AudioNormalInfo.Indicator2 = 1; }, 0 },
        { "phone menu keeps its button",
            [] {
                g_AudioNormalInfo.Indicator2 = 1;
                g_AudioNormalInfo.AudioMode = 33;
            },
            334 },
        { "media choice", [] { g_AudioNormalInfo.Indicator3 = 1; }, 0 },
        { "popup", [] { g_AudioNormalInfo.PopupActive = 1; }, 0 },
        { "setup page open",
            [] {
                g_AudioNormalInfo.AudioMode = 39;
                g_AudioNormalInfo.SetupRawValue = 1;
            },
            0 },
        { "microphone page",
            [] {
                g_AudioNormalInfo.AudioMode = 39;
                g_AudioNormalInfo.SetupCategory = 4;
                g_AudioNormalInfo.SetupItem = 6;
                g_AudioNormalInfo.SetupRawValue = 0x21;
                g_AudioNormalInfo.Indicator1 = 0;
            },
            334 },
        { "microphone page under a popup",
            [] {
                g_AudioNormalInfo.AudioMode = 39;
                g_AudioNormalInfo.SetupCategory = 4;
                g_AudioNormalInfo.SetupItem = 6;
                g_AudioNormalInfo.PopupActive = 1;
                g_AudioNormalInfo.Indicator1 = 0;
            },
            334 },
        { "registered phones, high nibble 0",
            [] {
                g_AudioNormalInfo.AudioMode = 39;
                g_AudioNormalInfo.SetupCategory = 4;
                g_AudioNormalInfo.SetupItem = 2;
                // Only the high nibble of this byte matters to the bar here: 0x03 keeps the
                // button, 0x13 in the next case removes it, with the same low nibble in both.
                g_AudioNormalInfo.SetupRawValue = 0x03;
                g_AudioNormalInfo.Indicator1 = 0;
            },
            334 },
        { "registered phones, high nibble 1",
            [] {
                g_AudioNormalInfo.AudioMode = 39;
                g_AudioNormalInfo.SetupCategory = 4;
                g_AudioNormalInfo.SetupItem = 2;
                g_AudioNormalInfo.SetupRawValue = 0x13;
                g_AudioNormalInfo.Indicator1 = 0;
            },
            0 },
    };
    for (const Case& c : cases) {
        ResetRecords();
        // The starting state is a radio with its numbered row on show. It must be set before the
        // case's own function, which overwrites parts of it.
        g_AudioNormalInfo.AudioMode = 1;
        g_AudioNormalInfo.Indicator1 = 1;
        c.set();
        DrawMainTestAccess::SetButtonBarLook(draw, 0);
        Fresh();
        draw.DrawButtonBar(dc());
        if (c.normal == 0) {
            EXPECT_TRUE(ShowsBackground(g_rcButtonBar)) << c.name;
        } else {
            EXPECT_TRUE(Shows(g_rcButtonBar, c.normal)) << c.name;
        }
    }
}

}
