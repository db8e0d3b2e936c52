// The choice screens and the radio screens, each called alone on a copy of
// the background.
#include "CECommonFiles/UI/DrawHelper.h"
#include "tests/Tavrin/paint/audio/AudioFixture.h"

#include <climits>

using namespace velka::test;

namespace {

using AudioScreenRadioTest = AudioFixture;

// A COLORREF keeps red in its lowest byte, so this is red FF, green 9C, blue 00: orange, not blue.
constexpr COLORREF kPresetNumber = 0x00009CFF;
// Text colour of the presets that are not chosen; the chosen one is written in white.
constexpr COLORREF kPresetText = 0x00D0CDEB;

// Turns a loop index into an array index without a sign warning. The argument must not be
// negative, because it would wrap to a huge index.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

// A cursor of 1 to 3 lights its own tile, zero or less falls back to the band's tile, and anything
// above 3 lights none. The band mark follows the band alone and stays even when no tile is lit.
TEST_F(AudioScreenRadioTest, RadioModeCursorAndBand)
{
    struct Case {
        int cursor; // SoundField
        int band;
        int litTile; // -1: none
        int bandTile;
    };
    // Bands 1, 2 and 3 belong to tiles 2, 0 and 1, and any other band to tile 0. The extreme
    // cursors catch arithmetic that overflows, such as taking one from INT_MIN, and an index used
    // before its range is checked.
    const Case cases[] = {
        { 0, 1, 2, 2 }, // no cursor: the band's tile
        { 1, 1, 0, 2 },
        { 3, 2, 2, 0 },
        { 2, 3, 1, 1 },
        { 0, 0, 0, 0 },
        { 0, 7, 0, 0 },
        { 4, 1, -1, 2 }, // past the three tiles: none lit
        { 5, 2, -1, 0 },
        { INT_MAX, 3, -1, 1 },
        { -3, 3, 1, 1 },
        { INT_MIN, 1, 2, 2 },
    };
    for (const Case& c : cases) {
        g_AudioNormalInfo.SoundField = c.cursor;
        g_AudioRadioInfo.RadioBand = c.band;
        Fresh();
        draw.DrawRadioModeScreen(dc());
        const std::string name = std::to_string(c.cursor) + "/" + std::to_string(c.band);
        for (int i = 0; i < 3; ++i) {
            const RECT& tile = g_rcBandTiles[At(i)];
            if (i == c.litTile) {
                EXPECT_TRUE(Shows(MakeRect(tile.left, tile.top, 153, 20), 388, { 0, 82 * i })) << name;
            } else {
                // Unlit tiles are part of one panel sprite whose corner lies at (132, 136) on the
                // screen. Taking that corner from the tile's position gives the matching place in
                // the sprite; the lit sheet is instead stacked in steps of 82 rows.
                EXPECT_TRUE(Shows(MakeRect(tile.left, tile.top, 153, 20), 386, { tile.left - 132, tile.top - 136 }))
                    << name;
            }
        }
        EXPECT_TRUE(Shows(g_rcBandMarks[At(c.bandTile)], 389, { 0, 37 * c.bandTile })) << name;
    }
}

// A positive cursor chooses the tile, counted from one; zero or less leaves the choice to the
// audio mode. Availability is looked at before either, so an unavailable tile is never lit.
TEST_F(AudioScreenRadioTest, MediaModeTiles)
{
    struct Case {
        const char* name;
        int mode;
        int cursor;
        std::array<int, 5> available;
        int usb;
        int iPod;
        int lit; // -1 none
        // Equals the tile's index except for the iPod, which shares tile 1 with USB and has a
        // frame of its own, 5.
        int litFrame;
    };
    // With the cursor at zero or below, modes 14, 29, 25 and 32 light tiles 0, 1, 3 and 4, while
    // radio mode 1 lights none. The second row repeats the first with the last tile unavailable:
    // the mode still points at it, but it must be dimmed.
    const Case cases[] = {
        { "BT audio by mode", 32, 0, { 1, 1, 1, 1, 1 }, 0, 0, 4, 4 },
        { "BT audio dimmed", 32, 0, { 1, 1, 1, 1, 0 }, 0, 0, -1, 0 },
        { "iPod", 1, 2, { 1, 1, 1, 1, 1 }, 0, 1, 1, 5 },
        { "USB", 1, 2, { 1, 1, 1, 1, 1 }, 1, 0, 1, 1 },
        { "CD by mode", 14, 0, { 1, 0, 0, 0, 0 }, 0, 0, 0, 0 },
        { "My Music by mode", 25, -4, { 1, 1, 1, 1, 1 }, 0, 0, 3, 3 },
        { "iPod by mode", 29, 0, { 1, 1, 1, 1, 1 }, 0, 1, 1, 5 },
        { "AUX cursor", 1, 3, { 1, 1, 1, 1, 1 }, 0, 0, 2, 2 },
        { "radio: no cursor", 1, 0, { 1, 1, 1, 1, 1 }, 0, 0, -1, 0 },
        { "cursor 6", 1, 6, { 1, 1, 1, 1, 1 }, 0, 0, -1, 0 },
        { "cursor max", 1, INT_MAX, { 1, 1, 1, 1, 1 }, 0, 0, -1, 0 },
    };
    for (const Case& c : cases) {
        // Each case sets only some fields, so the rest go back to their start values first.
        ResetRecords();
        g_AudioNormalInfo.AudioMode = c.mode;
        g_AudioNormalInfo.SoundField = c.cursor;
        g_AudioNormalInfo.Indicator4 = c.available[0];
        g_AudioNormalInfo.Indicator5 = c.available[1];
        g_AudioNormalInfo.Indicator6 = c.available[2];
        g_AudioNormalInfo.Indicator7 = c.available[3];
        g_AudioNormalInfo.Indicator8 = c.available[4];
        g_AudioDiscInfo.UsbIcon = c.usb;
        g_AudioDiscInfo.UsbIcon2 = c.iPod;
        Fresh();
        draw.DrawMediaModeScreen(dc());
        for (int i = 0; i < 5; ++i) {
            const RECT& tile = g_rcMediaTiles[At(i)];
            // These checks follow the painter's order of precedence: dimmed before lit, lit before
            // plain. Swapping the first two would expect a lit tile in the dimmed case.
            if (c.available[At(i)] != 1) {
                EXPECT_TRUE(Shows(tile, 309, { 0, 82 * i })) << c.name << " " << i;
            } else if (i == c.lit) {
                EXPECT_TRUE(Shows(tile, 310, { 0, 82 * c.litFrame })) << c.name << " " << i;
            } else if (!(i == 1 && c.usb == 1)) {
                EXPECT_TRUE(Shows(tile, 308, { tile.left - 132, tile.top - 136 })) << c.name << " " << i;
            }
        }
        if (c.usb == 1 && c.lit != 1) {
            EXPECT_TRUE(Shows(g_rcMediaMarks[1], 312)) << c.name;
        }
    }
}

// The panel is 224 rows high in a 278-row place: the copy covers what the
// panel has and the rows below keep what was there.
TEST_F(AudioScreenRadioTest, MediaPanelLeavesTheRowsBelowIt)
{
    Fresh();
    draw.DrawMediaModeScreen(dc());
    EXPECT_TRUE(Shows(MakeRect(132, 136, 536, 30), 308));
    // The panel starts at row 136 and has 224 rows, so it ends at 360; the 54 rows left of the 278
    // must still show the background.
    EXPECT_TRUE(ShowsBackground(MakeRect(132, 360, 536, 54)));
}

TEST_F(AudioScreenRadioTest, PhoneMenuCursor)
{
    // Only 1 to 4 light a tile. Here zero and negative cursors have no fallback, unlike on the
    // radio and media screens, and 5 lies just past the last tile.
    const int cursors[] = { 0, 1, 4, 5, -1, INT_MIN, INT_MAX };
    for (int cursor : cursors) {
        g_AudioNormalInfo.SoundField = cursor;
        Fresh();
        draw.DrawPhoneMenuScreen(dc());
        for (int i = 0; i < 4; ++i) {
            const RECT& tile = g_rcPhoneMenuTiles[At(i)];
            // The cursor counts from one: 4 lights the tile with index 3, found at y 246 in the
            // lit sheet.
            if (i + 1 == cursor) {
                EXPECT_TRUE(Shows(tile, 361, { 0, 82 * i })) << cursor;
            } else {
                EXPECT_TRUE(Shows(tile, 359, { tile.left - 132, tile.top - 136 })) << cursor;
            }
        }
    }
}

// The preset text needs two things at once: scan mode 0 and a preset from 1 to 6. Scan and stereo
// icons are decided separately from it.
TEST_F(AudioScreenRadioTest, FrequencyPresetTextStereoAndScan)
{
    struct Case {
        const char* name;
        int scan;
        int preset;
        int stereo;
        int scanFrame; // -1 none
        const char16_t* presetText; // nullptr none
    };
    // A scan mode of 1 to 3 gives the frame one below it, so 3 expects frame 2 at y 46. Modes 4
    // and -1 show no icon, yet they still suppress the preset text. Stereo must be exactly 1: the
    // value 2 in the "preset 7" case shows nothing.
    const Case cases[] = {
        { "preset 3 stereo", 0, 3, 1, -1, u"P3" },
        { "scan 2 preset 4", 2, 4, 0, 1, nullptr },
        { "scan 3", 3, 0, 0, 2, nullptr },
        { "scan 4", 4, 1, 0, -1, nullptr },
        { "scan -1", -1, 1, 0, -1, nullptr },
        { "preset 7", 0, 7, 2, -1, nullptr },
        { "preset 6", 0, 6, 0, -1, u"P6" },
    };
    for (const Case& c : cases) {
        ResetRecords();
        g_AudioRadioInfo.RadioScanMode = c.scan;
        g_AudioRadioInfo.RadioPreset = c.preset;
        g_AudioRadioInfo.RadioStereo = c.stereo;
        g_AudioDiscInfo.VoiceRecognition = 1;
        platform::CopyText(&g_AudioRadioInfo.RadioTexts[0], u"97.30 MHz");
        SetSlot422(0, 1, { u"Radio text" });
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawFMRadioScreen(dc());
        if (c.scanFrame >= 0) {
            EXPECT_TRUE(Shows(g_rcPlayModeIcon, 390, { 0, 23 * c.scanFrame })) << c.name;
        } else {
            EXPECT_TRUE(ShowsBackground(g_rcPlayModeIcon)) << c.name;
        }
        if (c.stereo == 1) {
            EXPECT_TRUE(Shows(g_rcStereoIcon, 391)) << c.name;
        } else {
            EXPECT_TRUE(ShowsBackground(g_rcStereoIcon)) << c.name;
        }
        EXPECT_TRUE(ShowsSprite(g_rcVoiceRecognition, 440)) << c.name;
        const auto calls = texts.Calls();
        // Frequency and radio text are written in every case, and the preset comes between them
        // when there is one. That is why the radio text is taken from the back and not by a fixed
        // index.
        ASSERT_EQ(calls.size(), c.presetText ? 3u : 2u) << c.name;
        EXPECT_TRUE(IsText(calls[0], u"97.30 MHz", 46, { 400, 221 }, g_rcFrequency, TA_CENTER, kWhite)) << c.name;
        if (c.presetText) {
            EXPECT_TRUE(IsText(calls[1], c.presetText, 26, { 398, 324 }, g_rcPresetNumber, TA_CENTER, kPresetNumber))
                << c.name;
        }
        EXPECT_TRUE(IsText(calls.back(), u"Radio text", 20, { 398, 278 }, g_rcRadioText, TA_CENTER, kWhite)) << c.name;
    }
}

// Texts end at their first zero or at their 16 units; an empty history
// slot gives an empty radio text.
TEST_F(AudioScreenRadioTest, UnterminatedFrequencyAndEmptyRadioText)
{
    // Fills all 16 units so that no zero ends the text inside its place; the result must still
    // stop after 16.
    for (auto& unit : g_AudioRadioInfo.RadioTexts[0])
        unit = u'9';
    // The text stays in the slot while the count is 0. The painter must go by the count, and it
    // still makes its call for the radio text, with an empty string.
    SetSlot422(0, 0, { u"stale" });
    platform::gfx::TextRecorder texts;
    draw.DrawAMRadioScreen(dc());
    const auto calls = texts.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, std::u16string(16, u'9'));
    EXPECT_EQ(calls[1].text, u"");
}

// Band 1 shows texts 1 to 6, and every other band, even 0 and 3, shows 7 to 12. Presets 0, 7 and
// -1 match no row, so all six stay plain.
TEST_F(AudioScreenRadioTest, PresetPanels)
{
    struct Case {
        int band;
        int preset;
    };
    const Case cases[] = { { 1, 2 }, { 2, 5 }, { 3, 0 }, { 0, 7 }, { 1, -1 } };
    for (const Case& c : cases) {
        ResetRecords();
        g_AudioRadioInfo.RadioBand = c.band;
        g_AudioRadioInfo.RadioPreset = c.preset;
        // Each text carries its own number, so a drawn text reveals the place it was read from.
        // With band 2 and preset 5, the fifth row must read T11.
        for (int i = 1; i <= 12; ++i)
            platform::CopyText(&g_AudioRadioInfo.RadioTexts[i], platform::FormatText(u"T%d", i));
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawRadioPresetPanels(dc());
        for (int i = 0; i < 6; ++i) {
            const RECT& row = g_rcPresetRows[At(i)];
            const RECT strip = MakeRect(row.left, row.top, 10, 49);
            // The six rows form two panels of three with separate sheets. Row index 4 is the
            // second on the right, so its strip starts at y 49 in sheet 385 when chosen and in 384
            // when not.
            const bool left = i < 3;
            if (i == c.preset - 1) {
                EXPECT_TRUE(Shows(strip, left ? 383 : 385, { 0, 49 * (i % 3) })) << c.band << "/" << c.preset;
            } else {
                EXPECT_TRUE(Shows(strip, left ? 382 : 384, { 0, 49 * (i % 3) })) << c.band << "/" << c.preset;
            }
        }
        const auto calls = texts.Calls();
        ASSERT_EQ(calls.size(), 6u);
        for (int i = 1; i <= 6; ++i) {
            const RECT& place = g_rcPresetTexts[At(i - 1)];
            const std::u16string want = platform::FormatText(u"T%d", c.band == 1 ? i : 6 + i);
            EXPECT_TRUE(IsText(calls[At(i - 1)], want, 23, { place.left + 36, place.top }, place, TA_CENTER,
                i == c.preset ? kWhite : kPresetText))
                << c.band << "/" << c.preset << " " << i;
        }
    }
}

// The count includes the path in text 0, so a list needs at least 2 before any text is written.
// Rows then end at the count, at the first empty text or after three, whichever comes first.
TEST_F(AudioScreenRadioTest, RadioList)
{
    struct Case {
        const char* name;
        int mode;
        int count;
        std::vector<std::u16string> rows; // texts 1..
        int selection;
        int marked;
        std::vector<std::u16string> drawn; // texts written after path and position
    };
    // In the second case "C" is filled and within the count, but the empty text before it ends the
    // list. INT_MIN catches a count that is reduced or converted before its sign is checked.
    const Case cases[] = {
        { "three rows", 3, 4, { u"A", u"B", u"C" }, 2, 3, { u"A", u"B", u"C" } },
        { "count 3, text 2 empty", 3, 3, { u"A", u"", u"C" }, 1, 0, { u"A" } },
        { "count 1", 3, 1, { u"A" }, 1, 0, {} },
        { "count 9: three rows only", 3, 9, { u"A", u"B", u"C", u"D" }, 0, 0, { u"A", u"B", u"C" } },
        { "negative count", 3, INT_MIN, { u"A" }, 0, 0, {} },
        { "other mode", 1, 4, { u"A", u"B", u"C" }, 1, 0, {} },
    };
    for (const Case& c : cases) {
        ResetRecords();
        g_AudioNormalInfo.AudioMode = c.mode;
        g_AudioNormalInfo.SoundField2 = c.selection;
        g_AudioDiscInfo.DiscWord0 = 2;
        g_AudioDiscInfo.DiscWord2 = 7;
        // Sets only the count and the marked row; the texts are copied in by hand below. This lets
        // the count disagree with the number of filled texts, as several cases need.
        SetSlot422(1, c.count, {}, { c.marked });
        CK7422StringData& slot = g_K7422StringHistory[1];
        platform::CopyText(&slot.m_szTexts[0], u"FM");
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            platform::CopyText(&slot.m_szTexts[i + 1], c.rows[i]);
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawRadioList(dc());
        const auto calls = texts.Calls();
        // Outside mode 3 the painter must leave the picture alone, frame included.
        if (c.mode != 3) {
            EXPECT_TRUE(calls.empty()) << c.name;
            EXPECT_TRUE(ShowsBackground(g_rcCentreFrame)) << c.name;
            continue;
        }
        // Checked before the count, since the frame is drawn even when the list has nothing to
        // show.
        EXPECT_TRUE(Shows(MakeRect(132, 136, 40, 40), 286)) << c.name;
        if (c.count < 2) {
            EXPECT_TRUE(calls.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(calls.size(), 2 + c.drawn.size()) << c.name;
        EXPECT_EQ(calls[0].text, u"FM");
        EXPECT_EQ(calls[1].text, u"2/7");
        for (std::size_t i = 0; i < c.drawn.size(); ++i) {
            const int row = static_cast<int>(i);
            const bool selected = row + 1 == c.selection;
            EXPECT_TRUE(IsText(calls[2 + i], c.drawn[i], 20, { 224, 196 + 46 * row }, g_rcListRowTexts[i], TA_LEFT,
                selected ? kBlack : kWhite))
                << c.name;
            // Four icons cover both properties: 0 selected and marked, 1 selected, 2 marked, 3
            // neither. In the first case row 1 is plain at x 78, row 2 selected at x 26 and row 3
            // marked at x 52.
            const int mark = row + 1 == c.marked ? (selected ? 0 : 2) : (selected ? 1 : 3);
            EXPECT_TRUE(ShowsSprite(g_rcListRowIcons[i], 291, { 26 * mark, 0 })) << c.name << " row " << row;
        }
        // Selection 0 means no bar. Otherwise the bar lies 46 pixels lower for each row, so
        // selection 2 starts at y 228; the strip compared is left of the icon and text.
        if (c.selection >= 1) {
            EXPECT_TRUE(Shows(MakeRect(177, 182 + 46 * (c.selection - 1), 10, 46), 401)) << c.name;
        }
        EXPECT_TRUE(Shows(MakeRect(625, 182, 1, 139), 394)) << c.name; // left of the thumb
    }
}

}
