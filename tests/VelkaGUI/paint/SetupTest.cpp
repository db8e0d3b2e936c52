// The sound setup pages: SETUP, TONE, POS, EQ and SUR, mirroring the head
// unit's cursor, adjusting state and levels.
#include "tests/VelkaGUI/paint/ScreensFixture.h"

using namespace velka::test;

namespace {

// Checks the sound setup pages by setting cursor, adjusting state and levels in the `audio`
// record, painting one page by its mode number, and reading back bitmaps, texts and lines. A
// cursor position is coded as 16 * (k + 1) + 5 for place k, and the cases include values off that
// grid to pin down what lights nothing. Where a page has an adjusting state, 0 and 16 choose
// between two looks of the row under the cursor. The record is shared by all passes of a loop, so
// fields a case does not set keep their last value.
class VelkaGUIScreensSetup : public ScreensFixture {
protected:
    void Page(int mode)
    {
        Screen(CZovazodUdozOzar::kAudioScreenMenu, mode);
        PaintFull();
    }
};

TEST_F(VelkaGUIScreensSetup, SetupCursor)
{
    // 21 to 101 in steps of 16 select buttons 0 to 5. 22 is off the grid and 117 would be button
    // 6. -11 is -16 + 5, on the grid but below the first button, so a test of the low four bits
    // alone would not be enough.
    const std::pair<int, int> cases[] = { { 21, 0 }, { 37, 1 }, { 53, 2 }, { 69, 3 }, { 85, 4 }, { 101, 5 }, { 0, -1 },
        { 22, -1 }, { 117, -1 }, { -11, -1 } };
    for (const auto& [menuItem, selected] : cases) {
        SCOPED_TRACE(menuItem);
        audio.MenuItem = menuItem;
        Page(64);
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(Element(g_rcSetupButtons[static_cast<std::size_t>(k)]),
                k == selected ? E(IDB_SETUP_BUTTONS, k) : E(IDB_SETUP_PANEL, 0))
                << k;
        }
    }
}

TEST_F(VelkaGUIScreensSetup, ToneCursorKnobsAndValues)
{
    struct Case {
        int menuItem, adjust;
        int rowFrame; // in the row under the cursor; -1 none
        int knobRow; // strong knob; -1 none
        int defaultReturn; // frame in its place; -1 none
    };
    // Row frames are the row number at adjust 0 and the row number plus 3 at 16: 37 is row 1, so
    // frame 1, then frame 4. Only 16 also makes that row's knob strong. Any other state, such as
    // 5, leaves the panel. 69 and 85 light the two buttons below the rows, and 101 points past
    // them, so only the knobs are checked.
    const Case cases[] = {
        { 37, 0, 1, -1, -1 },
        { 37, 16, 4, 1, -1 },
        { 21, 16, 3, 0, -1 },
        { 53, 0, 2, -1, -1 },
        { 53, 5, -1, -1, -1 },
        { 69, 16, -1, -1, 0 },
        { 85, 0, -1, -1, 1 },
        { 101, 16, -1, -1, -1 },
    };
    audio.Bass = -10;
    audio.Middle = 0;
    audio.Treble = 10;
    // Left edges of the knobs for the levels just set: 383 + 10 * level, so -10 gives 283, 0 gives
    // 383 and 10 gives 483.
    const LONG knobX[] = { 283, 383, 483 };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.menuItem << "/" << c.adjust);
        audio.MenuItem = c.menuItem;
        audio.AdjustState = c.adjust;
        Page(68);
        const int item = c.menuItem / 16 - 1;
        if (item < 3) {
            EXPECT_EQ(Element(g_rcToneItems[static_cast<std::size_t>(item)], 8, 30),
                c.rowFrame >= 0 ? E(IDB_TONE_ROWS, c.rowFrame) : E(IDB_TONE_PANEL, 0));
        } else if (item < 5) {
            const RECT& place = g_rcToneItems[static_cast<std::size_t>(item)];
            EXPECT_TRUE(Shows(place, IDB_DEFAULT_RETURN, POINT { 0, 28 * c.defaultReturn }));
        }
        for (int r = 0; r < 3; ++r) {
            const RECT knob = MakeRect(knobX[r], g_rcToneMarks[static_cast<std::size_t>(r)].top - 7, 9, 14);
            EXPECT_TRUE(Shows(knob, IDB_TONE_KNOB, POINT { 0, r == c.knobRow ? 14 : 0 })) << r;
        }
    }
}

TEST_F(VelkaGUIScreensSetup, ToneValues)
{
    audio.Bass = 0;
    audio.Middle = 5;
    audio.Treble = -3;
    platform::gfx::TextRecorder texts;
    Page(68);
    const auto calls = texts.Calls();
    // Zero carries a plus sign. The three levels must differ, because Find returns null for a text
    // written twice.
    const char16_t* values[] = { u"+0", u"+5", u"-3" };
    for (std::size_t r = 0; r < 3; ++r) {
        const RECT& place = g_rcToneValues[r];
        EXPECT_TRUE(
            IsText(Find(calls, values[r]), TextWant { { place.left + 33, place.top }, place, TA_CENTER, 20, 9, 700 }));
    }
}

TEST_F(VelkaGUIScreensSetup, PositionValuesLinesAndMark)
{
    struct Case {
        int fader, balance;
        const char16_t* faderText;
        const char16_t* balanceText;
        LONG y, x; // where the lines run
    };
    // The horizontal line runs at y = 193 + 4 * fader and the vertical one at x = 475 + 8 *
    // balance: -4 and 7 give 193 - 16 = 177 and 475 + 56 = 531. The sign picks the letter, F or R
    // for the fader and L or R for the balance, and zero has none. Levels beyond 10 are not
    // clamped, in the text or in the lines.
    const Case cases[] = {
        { 0, 0, u"000", u"000", 193, 475 }, { -4, 7, u"F04", u"R07", 177, 531 }, { 5, -3, u"R05", u"L03", 213, 451 },
        { -10, -10, u"F10", u"L10", 153, 395 }, { 10, 10, u"R10", u"R10", 233, 555 },
        { 30, -40, u"R30", u"L40", 313, 155 }, // as computed; the raster clips
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fader);
        audio.Fader = c.fader;
        audio.Balance = c.balance;
        platform::gfx::TextRecorder texts;
        platform::gfx::LineRecorder lines;
        Page(72);
        const auto calls = texts.Calls();
        const auto at = [](const RECT& place) {
            return TextWant { { place.left + 22, place.top }, place, TA_CENTER, 20, 9, 700 };
        };
        // Looked up by clip and not by text, since at 0 / 0 both values read "000" and Find would
        // return null.
        const auto* fader = InClip(calls, g_rcPosValues[0]);
        const auto* balance = InClip(calls, g_rcPosValues[1]);
        ASSERT_TRUE(fader && balance);
        EXPECT_EQ(fader->text, c.faderText);
        EXPECT_EQ(balance->text, c.balanceText);
        EXPECT_TRUE(IsText(fader, at(g_rcPosValues[0])));
        EXPECT_TRUE(IsText(balance, at(g_rcPosValues[1])));
        const auto drawn = lines.Calls();
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].from, (POINT { 382, c.y }));
        EXPECT_EQ(drawn[0].to, (POINT { 568, c.y }));
        EXPECT_EQ(drawn[1].from, (POINT { c.x, 142 }));
        EXPECT_EQ(drawn[1].to, (POINT { c.x, 244 }));
        for (const auto& line : drawn) {
            EXPECT_TRUE(line.dotted);
            EXPECT_EQ(line.width, 1);
            EXPECT_EQ(line.colour, RGB(47, 22, 5));
            EXPECT_TRUE(line.hasBrush);
            EXPECT_EQ(line.brushColour, kWhite);
        }
        // The mark's ring is the key it is copied with. Far levels put it
        // where the climate band, painted later, covers it.
        if (c.y < 269) {
            EXPECT_TRUE(Shows(MakeRect(c.x - 9, c.y - 8, 19, 19), IDB_POSITION_MARK, POINT {}, true));
        }
    }
}

TEST_F(VelkaGUIScreensSetup, PositionCursor)
{
    struct Case {
        int menuItem, adjust;
        std::size_t place;
        int id, frame;
    };
    // On the two rows, adjust 16 adds 2 to the frame: 37 is row 1, so frame 1 becomes 3. State 1
    // is neither look and leaves the panel.
    const Case cases[] = {
        { 21, 0, 0, IDB_POS_ROWS, 0 },
        { 21, 16, 0, IDB_POS_ROWS, 2 },
        { 37, 0, 1, IDB_POS_ROWS, 1 },
        { 37, 16, 1, IDB_POS_ROWS, 3 },
        { 37, 1, 1, IDB_POS_PANEL, 0 },
        { 53, 16, 2, IDB_DEFAULT_RETURN, 0 },
        { 69, 0, 3, IDB_DEFAULT_RETURN, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.menuItem << "/" << c.adjust);
        audio.MenuItem = c.menuItem;
        audio.AdjustState = c.adjust;
        Page(72);
        EXPECT_EQ(Element(g_rcPosItems[c.place], 4, 4), E(c.id, c.frame));
    }
}

TEST_F(VelkaGUIScreensSetup, EQCheckAndCursor)
{
    // Marks do not follow preset order: preset 1 ticks mark 4 and preset 4 ticks mark 1, while 0,
    // 2 and 3 keep their own number. Values outside the range, 7 and 255, fall back to mark 0.
    const std::pair<int, std::size_t> checks[]
        = { { 0, 0 }, { 1, 4 }, { 2, 2 }, { 3, 3 }, { 4, 1 }, { 7, 0 }, { 255, 0 } };
    for (const auto& [preset, mark] : checks) {
        SCOPED_TRACE(preset);
        audio.EqPreset = preset;
        audio.MenuItem = 0;
        Page(76);
        for (std::size_t m = 0; m < 5; ++m) {
            EXPECT_EQ(Element(g_rcEQMarks[m]), m == mark ? E(IDB_CHECK_MARK, 0) : E(IDB_EQ_PANEL, 0)) << m;
        }
        // Keyed on the ring's colour, the mark's ring shows the panel.
        EXPECT_TRUE(Shows(g_rcEQMarks[mark], IDB_CHECK_MARK, POINT {}, true));
    }
    struct Cursor {
        int menuItem;
        int place; // -1: none
        int id, frame;
    };
    // The five buttons need their exact value, so 20 and 90 light nothing. Return is looser: 101
    // and 111 both light it, and 112, the next multiple of 16, no longer does.
    const Cursor cursors[] = {
        { 21, 0, IDB_EQ_BUTTONS, 0 },
        { 37, 1, IDB_EQ_BUTTONS, 1 },
        { 85, 4, IDB_EQ_BUTTONS, 4 },
        { 101, 5, IDB_DEFAULT_RETURN, 1 },
        { 111, 5, IDB_DEFAULT_RETURN, 1 },
        { 112, -1, 0, 0 },
        { 255, -1, 0, 0 },
        { 90, -1, 0, 0 },
        { 20, -1, 0, 0 },
    };
    for (const Cursor& c : cursors) {
        SCOPED_TRACE(c.menuItem);
        audio.MenuItem = c.menuItem;
        Page(76);
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(Element(g_rcEQItems[static_cast<std::size_t>(k)], 40, 4),
                k == c.place ? E(c.id, c.frame) : E(IDB_EQ_PANEL, 0))
                << k;
        }
    }
}

TEST_F(VelkaGUIScreensSetup, SurroundMarkAndCursor)
{
    // Only mode 1 puts the mark at the upper place; 2 is treated like 0.
    const std::pair<int, POINT> marks[] = { { 1, { 272, 151 } }, { 0, { 272, 201 } }, { 2, { 272, 201 } } };
    for (const auto& [mode, at] : marks) {
        SCOPED_TRACE(mode);
        audio.SurroundMode = mode;
        audio.MenuItem = 0;
        Page(80);
        EXPECT_TRUE(Shows(MakeRect(at.x, at.y, 16, 16), IDB_POSITION_MARK, POINT {}, true));
        EXPECT_EQ(Element(MakeRect(at.x, at.y, 16, 16), 17, 8), E(IDB_SUR_PANEL, 0)); // right of the 16 columns
    }
    struct Cursor {
        int menuItem;
        int place; // -1: none
    };
    // Here too the last item, Return, takes a range: 53 and 63 light it and 64 does not, while 45
    // misses the exact 37 of the second button.
    const Cursor cursors[]
        = { { 21, 0 }, { 37, 1 }, { 53, 2 }, { 63, 2 }, { 64, -1 }, { 255, -1 }, { 45, -1 }, { 20, -1 } };
    for (const Cursor& c : cursors) {
        SCOPED_TRACE(c.menuItem);
        audio.MenuItem = c.menuItem;
        Page(80);
        for (int k = 0; k < 3; ++k) {
            const RECT& place = g_rcSurItems[static_cast<std::size_t>(k)];
            if (k != c.place) {
                EXPECT_EQ(Element(place, 40, 8), E(IDB_SUR_PANEL, 0)) << k;
            } else if (k < 2) {
                // One whole 30-row look of the ON / OFF picture.
                EXPECT_TRUE(Shows(place, IDB_SUR_BUTTONS, POINT { 0, 30 * k })) << k;
                EXPECT_EQ(Element(place, 40, 8), E(IDB_SUR_BUTTONS, k));
            } else {
                // The Return look's 83 columns, the panel beside them.
                EXPECT_TRUE(Shows(place, IDB_DEFAULT_RETURN, POINT { 0, 30 }));
                // Shows skips columns the bitmap lacks, so it cannot tell what lies to the right
                // of the button; this probe at column 90 does.
                EXPECT_EQ(Element(place, 90, 8), E(IDB_SUR_PANEL, 0));
            }
        }
    }
}

}
