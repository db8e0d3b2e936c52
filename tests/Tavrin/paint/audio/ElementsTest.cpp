// The play elements, the header icons, the volume bar and the lock, each
// called alone on a copy of the background.
#include "CECommonFiles/UI/DrawHelper.h"
#include "tests/Tavrin/paint/audio/AudioFixture.h"

#include <climits>
#include <functional>

using namespace velka::test;

namespace {

using AudioScreenElementsTest = AudioFixture;

// A COLORREF holds blue, green, red from high to low byte, so this is red 255, green 180, blue 0:
// orange.
constexpr COLORREF kProgressText = 0x0000B4FF;

// Glyph g of a sheet whose first place is `first`.
POINT Glyph(const RECT& first, int g) { return POINT { g * Width(first), 0 }; }

// The counter writes two numbers of four digits with a separator, which takes all nine places. The
// track number alone uses only the last four of the same places.
TEST_F(AudioScreenElementsTest, TrackCounterAndNumber)
{
    Fresh();
    draw.DrawTrackCounter(dc(), 12, 345);
    // The text is "0012/0345". Digits are their own glyph numbers and the separator is glyph 10,
    // so place 4 is read from ten glyph widths into the sheet.
    const int want[] = { 0, 0, 1, 2, 10, 0, 3, 4, 5 };
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_TRUE(ShowsSprite(g_rcTrackCounterDigits[i], 342, Glyph(g_rcTrackCounterDigits[0], want[i]))) << i;

    // A fresh background is needed here, or the counter drawn before would still stand in the
    // first five places, which must stay empty.
    Fresh();
    draw.DrawTrackNumber(dc(), 7);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(ShowsBackground(g_rcTrackCounterDigits[i])) << i;
    const int number[] = { 0, 0, 0, 7 };
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(ShowsSprite(g_rcTrackCounterDigits[5 + i], 342, Glyph(g_rcTrackCounterDigits[0], number[i])));
}

// Wide and negative numbers: the first nine (four) characters, a minus
// sign giving glyph 0, and nothing outside the places.
TEST_F(AudioScreenElementsTest, CounterOfAnyInt)
{
    Fresh();
    draw.DrawTrackCounter(dc(), INT_MIN, INT_MAX); // "-2147483648/2147483647"
    // Place by place the text starts "-21474836". The minus gives 0 and the digits follow, but
    // place 4 shows the separator, glyph 10, although the character there is 7. That place doesn't
    // follow the text, so a number wider than four digits never moves the separator.
    const int want[] = { 0, 2, 1, 4, 10, 4, 8, 3, 6 };
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_TRUE(ShowsSprite(g_rcTrackCounterDigits[i], 342, Glyph(g_rcTrackCounterDigits[0], want[i]))) << i;
    Fresh();
    draw.DrawTrackNumber(dc(), -5); // "-005"
    const int number[] = { 0, 0, 0, 5 };
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(ShowsSprite(g_rcTrackCounterDigits[5 + i], 342, Glyph(g_rcTrackCounterDigits[0], number[i])));
}

TEST_F(AudioScreenElementsTest, PlayTime)
{
    // Seven places: one hour digit, a colon, two minute digits, a colon and two second digits. The
    // expected glyph is given for each.
    struct Case {
        std::u16string text;
        int glyphs[7]; // -1: the place stays as it was
    };
    // A character that is neither a digit nor a colon falls back to glyph 0, as the "x:ab:cd" row
    // shows. The empty text must draw nothing at all.
    const Case cases[] = {
        { u"0:03:07", { 0, 10, 0, 3, 10, 0, 7 } },
        { u"1:2", { 1, 10, 2, -1, -1, -1, -1 } }, // short: no glyph past the end
        { u"x:ab:cd", { 0, 10, 0, 0, 10, 0, 0 } },
        { u"", { -1, -1, -1, -1, -1, -1, -1 } },
    };
    for (const Case& c : cases) {
        Fresh();
        draw.DrawPlayTime(dc(), c.text);
        for (std::size_t i = 0; i < 7; ++i) {
            // A place beyond the end of a short text must keep the background, which also shows
            // that nothing was drawn there by a read past the text.
            if (c.glyphs[i] < 0) {
                EXPECT_TRUE(ShowsBackground(g_rcPlayTimeDigits[i])) << i;
            } else {
                EXPECT_TRUE(ShowsSprite(g_rcPlayTimeDigits[i], 343, Glyph(g_rcPlayTimeDigits[0], c.glyphs[i]))) << i;
            }
        }
    }
    // The colon is the narrow glyph at x 120.
    EXPECT_EQ(Glyph(g_rcPlayTimeDigits[0], 10).x, 120);
}

TEST_F(AudioScreenElementsTest, PlayStateModeAndScanSprites)
{
    // The lambdas capture nothing, so they convert to plain function pointers, and painters with
    // different arguments fit in one table.
    struct Case {
        const char* name;
        void (*draw)(CDrawMain&, CDC*);
        const RECT& place;
        int id;
        POINT source; // x -1: nothing drawn
    };
    // The play state frames are 27 pixels wide and not in state order: state 2 uses the first
    // frame and state 1 the second, while state 5 is at 4 * 27 = 108. Play modes are stacked 23
    // pixels apart starting at mode 1, so mode 6 is at 5 * 23 = 115. Default pictures start at 0
    // and are 100 wide, so 3 is at 300 and is the last one. Each group also has values just
    // outside its range, which must draw nothing.
    const Case cases[] = {
        { "pause", [](CDrawMain& d, CDC* c) { d.DrawPlayStateIcon(c, 1); }, g_rcPlayStateIcon, 366, { 27, 0 } },
        { "play", [](CDrawMain& d, CDC* c) { d.DrawPlayStateIcon(c, 2); }, g_rcPlayStateIcon, 366, { 0, 0 } },
        { "red dot", [](CDrawMain& d, CDC* c) { d.DrawPlayStateIcon(c, 3); }, g_rcPlayStateIcon, 366, { 54, 0 } },
        { "forward", [](CDrawMain& d, CDC* c) { d.DrawPlayStateIcon(c, 5); }, g_rcPlayStateIcon, 366, { 108, 0 } },
        { "state 0", [](CDrawMain& d, CDC* c) { d.DrawPlayStateIcon(c, 0); }, g_rcPlayStateIcon, 0, { -1, 0 } },
        { "state 6", [](CDrawMain& d, CDC* c) { d.DrawPlayStateIcon(c, 6); }, g_rcPlayStateIcon, 0, { -1, 0 } },
        { "state max", [](CDrawMain& d, CDC* c) { d.DrawPlayStateIcon(c, INT_MAX); }, g_rcPlayStateIcon, 0, { -1, 0 } },
        { "mode 1", [](CDrawMain& d, CDC* c) { d.DrawPlayModeIcon(c, 1); }, g_rcPlayModeIcon, 368, { 0, 0 } },
        { "mode 6", [](CDrawMain& d, CDC* c) { d.DrawPlayModeIcon(c, 6); }, g_rcPlayModeIcon, 368, { 0, 115 } },
        { "mode 0", [](CDrawMain& d, CDC* c) { d.DrawPlayModeIcon(c, 0); }, g_rcPlayModeIcon, 0, { -1, 0 } },
        { "mode 7", [](CDrawMain& d, CDC* c) { d.DrawPlayModeIcon(c, 7); }, g_rcPlayModeIcon, 0, { -1, 0 } },
        { "scan 1", [](CDrawMain& d, CDC* c) { d.DrawScanIcon(c, 1); }, g_rcPlayModeIcon, 390, { 0, 23 } },
        { "scan 3", [](CDrawMain& d, CDC* c) { d.DrawScanIcon(c, 3); }, g_rcPlayModeIcon, 0, { -1, 0 } },
        { "scan -1", [](CDrawMain& d, CDC* c) { d.DrawScanIcon(c, -1); }, g_rcPlayModeIcon, 0, { -1, 0 } },
        { "picture 3", [](CDrawMain& d, CDC* c) { d.DrawDefaultPicture(c, 3); }, g_rcPicture, 435, { 300, 0 } },
        { "picture 4", [](CDrawMain& d, CDC* c) { d.DrawDefaultPicture(c, 4); }, g_rcPicture, 0, { -1, 0 } },
        { "picture -1", [](CDrawMain& d, CDC* c) { d.DrawDefaultPicture(c, -1); }, g_rcPicture, 0, { -1, 0 } },
        { "frame", [](CDrawMain& d, CDC* c) { d.DrawPictureFrame(c); }, g_rcPictureFrame, 434, { 0, 0 } },
    };
    for (const Case& c : cases) {
        Fresh();
        c.draw(draw, dc());
        // The x of -1 is the mark for nothing drawn; the id of 0 in those rows is never looked at.
        if (c.source.x < 0) {
            EXPECT_TRUE(ShowsBackground(c.place)) << c.name;
        } else {
            EXPECT_TRUE(Shows(c.place, c.id, c.source)) << c.name;
        }
    }
}

TEST_F(AudioScreenElementsTest, SongRows)
{
    Fresh();
    // The recorder has to exist before the first painter runs, since the texts are read back from
    // it in the order of the calls.
    platform::gfx::TextRecorder texts;
    draw.DrawTrackAlbumRow(dc(), 1, u"앨범");
    EXPECT_TRUE(Shows(g_rcTrackTextRows[0], 298, { 0, 0 })); // kind 1: folder
    // Drawn over the first row without a fresh background. The second icon must replace the first
    // completely, taken from y 20 of the same sheet.
    draw.DrawTrackAlbumRow(dc(), 0, u"Disc");
    EXPECT_TRUE(Shows(g_rcTrackTextRows[0], 298, { 0, 20 }));
    draw.DrawTrackArtistRow(dc(), u"가수");
    EXPECT_TRUE(Shows(MakeRect(283, 223, 22, 20), 299));
    EXPECT_TRUE(ShowsBackground(MakeRect(305, 223, 1, 20))); // the place's last column
    draw.DrawTrackTitleRow(dc(), u"제목");
    // Four texts, since the album row was drawn twice. The second one, "Disc", isn't compared, so
    // the indexes below go 0, 2, 3.
    const auto calls = texts.Calls();
    ASSERT_EQ(calls.size(), 4u);
    // The icon ends at x 305 and the text starts at 310, in the place after the icon's: even
    // places in the array hold icons and the next one the text.
    EXPECT_TRUE(IsText(calls[0], u"앨범", 20, { 310, 198 }, g_rcTrackTextRows[1], TA_LEFT, kWhite));
    EXPECT_TRUE(IsText(calls[2], u"가수", 20, { 310, 223 }, g_rcTrackTextRows[3], TA_LEFT, kWhite));
    EXPECT_TRUE(IsText(calls[3], u"제목", 31, { 285, 260 }, g_rcTrackTextRows[5], TA_LEFT, kWhite));
}

TEST_F(AudioScreenElementsTest, Progress)
{
    struct Case {
        int value;
        int state;
        LONG filled;
        const char16_t* text; // nullptr: none
    };
    // The bar is 223 pixels long and the fill is cut to whole pixels: 20 in state 1 gives 223 * 20
    // / 100 = 44. State 3 counts in threes, so 20 becomes 60%, 133 pixels, and only this state
    // writes the text. The text isn't held to 100, the bar is: 34 gives "102%" with a full bar.
    // The INT_MAX and INT_MIN rows need the tripling done in more than 32 bits, or the text would
    // wrap.
    const Case cases[] = {
        { 20, 3, 133, u"60%" },
        { 20, 1, 44, nullptr },
        { 0, 1, 0, nullptr },
        { 100, 2, 223, nullptr },
        { 34, 3, 223, u"102%" }, // past the bar: held at its end
        { -5, 1, 0, nullptr },
        { INT_MAX, 3, 223, u"6442450941%" },
        { INT_MIN, 3, 0, u"-6442450944%" },
    };
    for (const Case& c : cases) {
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawPlayProgress(dc(), c.value, c.state);
        // The sheet has the empty bar in its upper 10 rows and the filled one below. Both parts
        // are read at the same x as they are drawn, relative to 331, so the seam fits. A part of
        // zero width is left out of the comparison.
        if (c.filled > 0) {
            EXPECT_TRUE(Shows(MakeRect(331, 336, c.filled, 10), 367, { 0, 10 })) << c.value;
        }
        if (c.filled < 223) {
            EXPECT_TRUE(Shows(MakeRect(331 + c.filled, 336, 223 - c.filled, 10), 367, { c.filled, 0 })) << c.value;
        }
        const auto calls = texts.Calls();
        if (!c.text) {
            EXPECT_TRUE(calls.empty()) << c.value;
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        // The text starts at x 555, just right of the bar, whose end is 331 + 223 = 554.
        EXPECT_TRUE(IsText(calls[0], c.text, 16, { 555, 333 }, g_rcProgressText, TA_LEFT, kProgressText));
    }
}

TEST_F(AudioScreenElementsTest, Volume)
{
    // The filled width decides which checks run: -1 expects an untouched place, 0 an empty bar.
    struct Case {
        int shown;
        int volume;
        LONG filled; // -1: nothing drawn
        int minMax; // frame, -1 none
        int tens; // -1 none
        int units;
    };
    // Each step is 3 pixels, so 30 fills 90, and 45 fills the whole 135. Larger values stay at
    // 45's look and negative ones at 0's. Those two ends show a frame of the min/max sheet in
    // place of digits. A value below 10 goes in the first digit place, so 7 is tens 7 with no
    // units. Indicator0 hides the bar only at 0; 2 still shows it.
    const Case cases[] = {
        { 1, 0, 0, 0, -1, -1 },
        { 1, 7, 21, -1, 7, -1 },
        { 1, 30, 90, -1, 3, 0 },
        { 1, 45, 135, 1, -1, -1 },
        { 1, 63, 135, 1, -1, -1 },
        { 1, -9, 0, 0, -1, -1 },
        { 0, 30, -1, -1, -1, -1 },
        { 2, 44, 132, -1, 4, 4 },
    };
    for (const Case& c : cases) {
        g_AudioNormalInfo.Indicator0 = c.shown;
        g_AudioNormalInfo.Volume = c.volume;
        Fresh();
        draw.DrawVolume(dc());
        const std::string name = std::to_string(c.shown) + "/" + std::to_string(c.volume);
        if (c.filled < 0) {
            EXPECT_TRUE(ShowsBackground(g_rcVolume)) << name;
            continue;
        }
        if (c.filled > 0) {
            EXPECT_TRUE(Shows(MakeRect(449, 102, c.filled, 17), 307)) << name;
        }
        // The rest of the bar is the volume bitmap itself. It lies at (423, 98), so the bar's
        // start at (449, 102) is (26, 4) in the bitmap, plus the filled width.
        EXPECT_TRUE(Shows(MakeRect(449 + c.filled, 102, 135 - c.filled, 17), 305, { 26 + c.filled, 4 })) << name;
        if (c.minMax >= 0) {
            EXPECT_TRUE(Shows(g_rcVolumeMinMax, 306, { 0, 13 * c.minMax })) << name;
        }
        if (c.tens >= 0) {
            EXPECT_TRUE(ShowsSprite(g_rcVolumeDigits[0], 346, { 9 * c.tens, 0 })) << name;
        }
        if (c.units >= 0) {
            EXPECT_TRUE(ShowsSprite(g_rcVolumeDigits[1], 346, { 9 * c.units, 0 })) << name;
        } else if (c.tens >= 0) {
            // With one digit the second place must show the volume bitmap's own pixels, not a
            // leftover glyph or a zero.
            EXPECT_TRUE(Shows(g_rcVolumeDigits[1], 305, { 182, 6 })) << name;
        }
    }
}

TEST_F(AudioScreenElementsTest, HeaderIconsMuteAndVoiceRecognition)
{
    struct Case {
        const char* name;
        std::function<void()> set;
        void (CDrawMain::*painter)(CDC*);
        // A reference, so rows may name a global rectangle or a MakeRect temporary. The temporary
        // lives as long as the table because the struct is an aggregate filled with braces; a
        // constructor on this struct would end that and leave the reference dangling.
        const RECT& place;
        int id; // 0: nothing
        POINT source;
        bool keyed;
    };
    // Flags differ in what counts as on: the USB icon appears for 1 in either of its two fields
    // but not for 2, while mute appears for 3. The disc bitmap is 27 wide, so the five columns
    // from x 454 must stay background.
    const Case cases[] = {
        { "USB", [] { g_AudioDiscInfo.UsbIcon = 1; }, &CDrawMain::DrawUSBIcon, g_rcUSBIcon, 439, {}, false },
        { "iPod", [] { g_AudioDiscInfo.UsbIcon2 = 1; }, &CDrawMain::DrawUSBIcon, g_rcUSBIcon, 439, {}, false },
        { "no USB", [] { g_AudioDiscInfo.UsbIcon = 2; }, &CDrawMain::DrawUSBIcon, g_rcUSBIcon, 0, {}, false },
        { "AUX", [] { g_AudioDiscInfo.AuxIconState = 1; }, &CDrawMain::DrawAuxIcon, g_rcAuxIcon, 281, {}, false },
        { "disc", [] { g_AudioDiscInfo.DiscIcon = 1; }, &CDrawMain::DrawDiscIcon, MakeRect(427, 98, 27, 27), 292, {},
            false },
        { "disc's right columns", [] { g_AudioDiscInfo.DiscIcon = 1; }, &CDrawMain::DrawDiscIcon,
            MakeRect(454, 98, 5, 27), 0, {}, false },
        { "analysing", [] { g_AudioDiscInfo.VoiceRecognition = 2; }, &CDrawMain::DrawVoiceRecognition,
            g_rcVoiceRecognition, 440, { 0, 28 }, true },
        { "recognition 4", [] { g_AudioDiscInfo.VoiceRecognition = 4; }, &CDrawMain::DrawVoiceRecognition,
            g_rcVoiceRecognition, 0, {}, false },
        { "recognition -1", [] { g_AudioDiscInfo.VoiceRecognition = -1; }, &CDrawMain::DrawVoiceRecognition,
            g_rcVoiceRecognition, 0, {}, false },
        { "mute", [] { g_AudioNormalInfo.Mute = 3; }, &CDrawMain::DrawMuteIcon, g_rcMuteIcon, 441, {}, true },
        { "lock", [] { g_AudioNormalInfo.Lock = 1; }, &CDrawMain::DrawLockIcon, g_rcLockIcon, 392, {}, true },
    };
    for (const Case& c : cases) {
        // Each row turns on one flag only. Without the reset the flags of earlier rows would still
        // be on, and the rows that expect nothing could fail, for instance "no USB" after "iPod".
        ResetRecords();
        c.set();
        Fresh();
        (draw.*c.painter)(dc());
        if (c.id == 0) {
            EXPECT_TRUE(ShowsBackground(c.place)) << c.name;
        } else {
            EXPECT_TRUE(Shows(c.place, c.id, c.source, c.keyed)) << c.name;
        }
    }
}

// Lock 2 counts as off: the place is copied back from the background
// buffer, whatever the work buffer held there.
TEST_F(AudioScreenElementsTest, LockOffRepaintsFromTheBackgroundBuffer)
{
    g_AudioNormalInfo.Lock = 2;
    Fresh();
    // A fresh work buffer already shows the background, so a painter that did nothing would pass.
    // The odd colour makes the test fail unless the place is really copied back.
    dc()->FillSolidRect(&g_rcLockIcon, RGB(1, 2, 3));
    draw.DrawLockIcon(dc());
    EXPECT_TRUE(ShowsBackground(g_rcLockIcon));
}

}

namespace {

// The Bluetooth-audio text of the audio bar, which the dispatcher's modes
// now reach with any slot: a text filling its 512 units ends there.
TEST_F(AudioScreenElementsTest, BarBluetoothTextWithoutTerminator)
{
    // Both texts are filled to their last unit with no terminating zero. The second holds another
    // letter, so a read that ran on past the first would show up as B in the recorded text.
    CK7422StringData& slot = g_K7422StringHistory[24];
    slot.m_nCount = 1;
    for (auto& unit : slot.m_szTexts[0])
        unit = u'A';
    for (auto& unit : slot.m_szTexts[1])
        unit = u'B';
    platform::gfx::TextRecorder texts;
    draw.DrawAudioBarBTAudio(barWork.GetDC());
    ASSERT_EQ(texts.Calls().size(), 1u);
    // Exactly the slot's length of A: a shorter text would mean that the last unit was lost, a
    // longer one that the read went past the slot.
    EXPECT_EQ(texts.Calls()[0].text, std::u16string(kTextSlotLength, u'A'));
}

}
