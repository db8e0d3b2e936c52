// Display and sound pages: page bitmaps, highlights, knobs, lamps, value
// texts and the balance/fader lines, from the record's values, including
// values outside every table.
#include "tests/Tavrin/paint/setup/SetupPagesFixture.h"

#include <climits>

using namespace velka::test;

namespace {

// Checks the display and sound pages in detail by feeding values through the shared
// g_AudioNormalInfo record and reading back pixels, texts and lines. Each case sets its fields,
// starts a new canvas, attaches the recorders, paints, and first passes through ExpectPage for the
// parts the pages share. Controls are then compared one by one: a highlighted or lit part with its
// own sheet, the rest with the page bitmap. Values far outside the range are included to show that
// positions neither overflow nor land on the screen. The last part of the path is the line
// routine, which is also tested directly.
constexpr COLORREF kLineColour = RGB(0, 208, 255);

class SetupPagesTest : public SetupPagesFixture {
protected:
    // The common start of every page: panel 287, page bitmap, path.
    void ExpectPage(int id, const std::vector<platform::gfx::TextCall>& calls, const std::u16string& path)
    {
        // This corner ends at x 182 and y 170, just where the path text and the page bitmap begin,
        // so it shows the bare panel.
        EXPECT_TRUE(ShowsPanel(At(132, 136, 50, 34), 287)) << id;
        // A failed assertion leaves this helper but not the test that called it. Tests that index
        // further texts therefore check the count themselves.
        ASSERT_FALSE(calls.empty());
        EXPECT_TRUE(IsText(calls[0], path, 18, { 182, 144 }, g_rcMenuPath, TA_LEFT, kMenuText));
    }
};

RECT Knob(LONG x, LONG y) { return MakeRect(x, y, 5, 19); }

TEST_F(SetupPagesTest, Brightness)
{
    // The knob moves 23 pixels a step from x 259: brightness 6 gives 259 + 138 = 397. Modes 1 to 3
    // light lamps 0 to 2. Sub-item 1 highlights the bar, and 2 to 5 highlight buttons 0 to 3.
    struct Case {
        int brightness;
        int mode;
        int subItem;
        LONG knobX; // INT_MIN: off the screen
        int lamp; // -1: none
        int button; // -1: none
        bool bar;
    };
    const Case cases[] = {
        { 6, 2, 0, 397, 1, -1, false },
        { 6, 2, 1, 397, 1, -1, true },
        { 1, 1, 2, 282, 0, 0, false },
        { 11, 3, 5, 512, 2, 3, false },
        { 0, 0, 6, 259, -1, -1, false },
        { 12, 4, -1, 535, -1, -1, false },
        { INT_MAX, -1, INT_MIN, INT_MIN, -1, -1, false },
        { INT_MIN, INT_MIN, INT_MAX, INT_MIN, -1, -1, false },
    };
    for (const Case& c : cases) {
        g_AudioNormalInfo.SetupA5 = c.brightness;
        g_AudioNormalInfo.SetupA4 = c.mode;
        g_AudioNormalInfo.SetupSubItem = c.subItem;
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawSetupBrightness(dc());
        const auto calls = texts.Calls();
        ExpectPage(395, calls, u"화면>밝기조정");
        EXPECT_EQ(calls.size(), 1u);
        // Brightness 12 still draws its knob, at x 535. For the int extremes no knob may appear,
        // so the whole bar is compared with the page instead.
        if (c.knobX != INT_MIN) {
            EXPECT_TRUE(ShowsSprite(Knob(c.knobX, 213), 421)) << c.brightness;
            // The bar left of the knob: highlighted or the page's.
            const RECT left = MakeRect(202, 203, c.knobX - 202, 39);
            EXPECT_TRUE(c.bar ? Shows(left, 396, {}) : ShowsPage(left, 395)) << c.brightness;
        } else {
            EXPECT_TRUE(ShowsPage(g_rcBrightnessBar, 395)) << c.brightness;
        }
        for (int b = 0; b < 4; ++b) {
            const RECT& button = g_rcBrightnessButtons[static_cast<std::size_t>(b)];
            // The top 12 rows lie above the lamps.
            const RECT top = MakeRect(button.left, button.top, 100, 12);
            // Sheet 397 holds the highlighted buttons side by side, 100 pixels each, so button 3
            // is read from x 300.
            if (b == c.button) {
                EXPECT_TRUE(Shows(top, 397, { 100 * b, 0 })) << c.subItem;
            } else {
                EXPECT_TRUE(ShowsPage(top, 395)) << c.subItem;
            }
        }
        for (int m = 0; m < 3; ++m) {
            const RECT& mark = g_rcBrightnessMarks[static_cast<std::size_t>(m)];
            if (m == c.lamp) {
                EXPECT_TRUE(ShowsSprite(mark, 411)) << c.mode;
            } else if (m != c.button) {
                EXPECT_TRUE(ShowsPage(mark, 395)) << c.mode << " mark " << m;
            }
        }
    }
}

TEST_F(SetupPagesTest, MP3Information)
{
    // The value counts from 0 and the sub-item from 1: value 1 lights the second lamp, while
    // sub-item 1 highlights the first button.
    struct Case {
        int value;
        int subItem;
        int lamp;
        int button;
    };
    const Case cases[] = { { 1, 0, 1, -1 }, { 0, 1, 0, 0 }, { 1, 2, 1, 1 }, { 2, 3, -1, -1 }, { -1, -1, -1, -1 },
        { INT_MIN, INT_MAX, -1, -1 } };
    for (const Case& c : cases) {
        g_AudioNormalInfo.SetupA3 = c.value;
        g_AudioNormalInfo.SetupSubItem = c.subItem;
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawSetupMP3Info(dc());
        ExpectPage(408, texts.Calls(), u"화면>MP3 정보 표시설정");
        for (int i = 0; i < 2; ++i) {
            const std::size_t s = static_cast<std::size_t>(i);
            const RECT top = MakeRect(g_rcMP3InfoButtons[s].left, 212, 100, 12);
            EXPECT_TRUE(i == c.button ? Shows(top, 409, { 100 * i, 0 }) : ShowsPage(top, 408)) << c.subItem;
            if (i == c.lamp) {
                EXPECT_TRUE(ShowsSprite(g_rcMP3InfoMarks[s], 411)) << c.value;
            } else if (i != c.button) {
                EXPECT_TRUE(ShowsPage(g_rcMP3InfoMarks[s], 408)) << c.value;
            }
        }
    }
}

TEST_F(SetupPagesTest, ToneKnobsTextsAndChosenRow)
{
    // A knob stands at 398 + 10 * level, so -10 gives 298 and +7 gives 468. Positive values carry
    // a plus sign, zero does not. The sub-item picks the row, and the adjusting flag decides
    // whether its bar or its label is highlighted.
    struct Case {
        int levels[3];
        int subItem;
        int adjusting;
        LONG knobs[3]; // INT_MIN: off the screen
        std::u16string texts[3];
        int label; // row whose label is highlighted, -1 none
        int bar; // row whose bar is highlighted, -1 none
    };
    const Case cases[] = {
        { { -10, 0, 7 }, 3, 1, { 298, 398, 468 }, { u"-10", u"0", u"+7" }, -1, 2 },
        { { 10, -3, 0 }, 1, 0, { 498, 368, 398 }, { u"+10", u"-3", u"0" }, 0, -1 },
        { { 12, 0, 0 }, 2, 0, { 518, 398, 398 }, { u"+12", u"0", u"0" }, 1, -1 },
        // The dispatcher sends only 1..3 here; any other sub-item highlights nothing.
        { { 0, 0, 0 }, 0, 0, { 398, 398, 398 }, { u"0", u"0", u"0" }, -1, -1 },
        { { 0, 0, 0 }, 4, 1, { 398, 398, 398 }, { u"0", u"0", u"0" }, -1, -1 },
        { { INT_MIN, INT_MAX, -41 }, INT_MIN, 1, { INT_MIN, INT_MIN, -12 }, { u"-2147483648", u"+2147483647", u"-41" },
            -1, -1 },
    };
    for (const Case& c : cases) {
        // The tone levels begin at index 2; indexes 0 and 1 hold balance and fader.
        for (int i = 0; i < 3; ++i)
            g_AudioNormalInfo.SoundLevels[2 + i] = c.levels[i];
        g_AudioNormalInfo.SetupSubItem = c.subItem;
        g_AudioNormalInfo.SetupOption = c.adjusting;
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawSetupTone(dc());
        const auto calls = texts.Calls();
        ExpectPage(415, calls, u"사운드>오디오설정");
        ASSERT_EQ(calls.size(), 5u) << c.subItem;
        for (int i = 0; i < 3; ++i) {
            const std::size_t s = static_cast<std::size_t>(i);
            const LONG y = 203 + 41 * i;
            EXPECT_TRUE(
                IsText(calls[1 + s], c.texts[i], 20, { 563, 205 + 41 * i }, g_rcToneValues[s], TA_CENTER, kWhite))
                << c.subItem << " row " << i;
            // Level -41 puts the knob at x -12, left of the bar that begins at 269, so there is no
            // whole sprite to compare.
            if (c.knobs[i] != INT_MIN && c.knobs[i] >= 269) {
                EXPECT_TRUE(ShowsSprite(Knob(c.knobs[i], y), 421)) << i;
            }
            const RECT label = g_rcToneLabels[s];
            // The part of the bar left of x 290 has no knob in these cases.
            const RECT barStart = MakeRect(269, label.top, 21, 41);
            // One sheet serves both highlights: labels begin at x 0 and bars at x 68, with 41
            // pixels to a row. The bar of row 2 is read from (68, 82).
            EXPECT_TRUE(i == c.label ? Shows(label, 416, { 0, 41 * i }) : ShowsPage(label, 415)) << c.subItem << i;
            EXPECT_TRUE(i == c.bar ? Shows(barStart, 416, { 68, 41 * i }) : ShowsPage(barStart, 415)) << c.subItem << i;
        }
        // The position is drawn last, after the three values, unlike in the lists where it follows
        // the path.
        EXPECT_TRUE(IsText(calls[4], u"1/2", 18, { 614, 144 }, g_rcMenuPosition, TA_RIGHT, kMenuText));
    }
}

TEST_F(SetupPagesTest, BalanceAndFader)
{
    // Both levels move the cross by 5 pixels a step from (418, 254). Balance -3 and fader 4 give
    // (403, 274), and the 19-pixel marker is centred there with its corner 9 pixels up and left,
    // at (394, 265).
    struct Case {
        int balance;
        int fader;
        int subItem;
        int adjusting;
        std::u16string faderText;
        std::u16string balanceText;
        std::vector<std::pair<POINT, POINT>> lines;
        POINT marker; // x INT_MIN: off the screen
        int button; // -1: none
    };
    // The letter carries the sign and the number is the magnitude. For INT_MIN that is 2147483648,
    // which no int can hold, so negating in int would overflow. Balance 100 puts the vertical line
    // at x 918, off the screen, while the horizontal line stays.
    const Case cases[] = {
        { -3, 4, 5, 0, u"B = 4", u"L = 3", { { { 359, 274 }, { 478, 274 } }, { { 403, 195 }, { 403, 314 } } },
            { 394, 265 }, 1 },
        { 0, 0, 4, 0, u"F = B", u"L = R", { { { 359, 254 }, { 478, 254 } }, { { 418, 195 }, { 418, 314 } } },
            { 409, 245 }, 0 },
        { 2, -5, 6, 0, u"F = 5", u"R = 2", { { { 359, 229 }, { 478, 229 } }, { { 428, 195 }, { 428, 314 } } },
            { 419, 220 }, 2 },
        // A page open with sub-item 0 (or any beyond 4..6) highlights no button.
        { 0, 0, 0, 0, u"F = B", u"L = R", { { { 359, 254 }, { 478, 254 } }, { { 418, 195 }, { 418, 314 } } },
            { 409, 245 }, -1 },
        { 0, 0, 7, 0, u"F = B", u"L = R", { { { 359, 254 }, { 478, 254 } }, { { 418, 195 }, { 418, 314 } } },
            { 409, 245 }, -1 },
        { 0, 0, INT_MIN, 0, u"F = B", u"L = R", { { { 359, 254 }, { 478, 254 } }, { { 418, 195 }, { 418, 314 } } },
            { 409, 245 }, -1 },
        // Far values: the lines and the marker off the screen are left out.
        { INT_MIN, INT_MAX, 5, 1, u"B = 2147483647", u"L = 2147483648", {}, { INT_MIN, 0 }, -1 },
        { INT_MAX, INT_MIN, 5, 1, u"F = 2147483648", u"R = 2147483647", {}, { INT_MIN, 0 }, -1 },
        { 100, 0, 5, 1, u"F = B", u"R = 100", { { { 359, 254 }, { 478, 254 } } }, { INT_MIN, 0 }, -1 },
    };
    for (const Case& c : cases) {
        g_AudioNormalInfo.SoundLevels[0] = c.balance;
        g_AudioNormalInfo.SoundLevels[1] = c.fader;
        g_AudioNormalInfo.SetupSubItem = c.subItem;
        g_AudioNormalInfo.SetupOption = c.adjusting;
        Fresh();
        platform::gfx::TextRecorder texts;
        // Lines are recorded separately from texts, and this recorder too must exist before the
        // page is painted.
        platform::gfx::LineRecorder lines;
        draw.DrawSetupBalanceFader(dc());
        const auto calls = texts.Calls();
        ExpectPage(417, calls, u"사운드>오디오설정");
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_TRUE(IsText(calls[1], c.faderText, 20, { 556, 189 }, g_rcBalanceValues[0], TA_CENTER, kWhite));
        EXPECT_TRUE(IsText(calls[2], c.balanceText, 20, { 556, 222 }, g_rcBalanceValues[1], TA_CENTER, kWhite));
        EXPECT_TRUE(IsText(calls[3], u"2/2", 18, { 614, 144 }, g_rcMenuPosition, TA_RIGHT, kMenuText));
        const auto drawn = lines.Calls();
        // The horizontal line, placed by the fader, comes before the vertical one. A count
        // mismatch stops the test before the expected list is indexed.
        ASSERT_EQ(drawn.size(), c.lines.size()) << c.balance << "," << c.fader;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].from.x, c.lines[i].first.x);
            EXPECT_EQ(drawn[i].from.y, c.lines[i].first.y);
            EXPECT_EQ(drawn[i].to.x, c.lines[i].second.x);
            EXPECT_EQ(drawn[i].to.y, c.lines[i].second.y);
            EXPECT_EQ(drawn[i].width, 2);
            EXPECT_EQ(drawn[i].colour, kLineColour);
            EXPECT_TRUE(drawn[i].hasBrush);
            EXPECT_EQ(drawn[i].brushColour, kWhite);
        }
        if (c.marker.x != INT_MIN) {
            EXPECT_TRUE(ShowsSprite(MakeRect(c.marker.x, c.marker.y, 19, 19), 294)) << c.balance;
        }
        for (int b = 0; b < 3; ++b) {
            const RECT& button = g_rcBalanceButtons[static_cast<std::size_t>(b)];
            // Sub-items 4 to 6 highlight buttons 0 to 2, but not while adjusting. Sheet 418 stacks
            // them 48 pixels apart.
            if (b == c.button) {
                EXPECT_TRUE(Shows(button, 418, { 0, 48 * b })) << c.subItem;
            } else {
                EXPECT_TRUE(ShowsPage(button, 417)) << c.subItem;
            }
        }
        // The grid's top-left corner lies clear of the lines.
        const RECT corner = MakeRect(331, 172, 26, 22);
        // While adjusting, the highlight moves from the button to the grid, which is then covered
        // by bitmap 414.
        EXPECT_TRUE(c.adjusting ? Shows(corner, 414) : ShowsPage(corner, 417));
    }
}

// The line routine itself: the pixels of a width-2 line, and the pen and
// brush of the context put back.
TEST_F(SetupPagesTest, DrawLineRestoresPenAndBrush)
{
    Fresh();
    // The handles are taken before the call and compared after it. A pen left selected would
    // affect later drawing in the same context, and GDI cannot properly delete an object that is
    // still selected.
    const HGDIOBJ pen = GetCurrentObject(dc()->GetSafeHdc(), OBJ_PEN);
    const HGDIOBJ brush = GetCurrentObject(dc()->GetSafeHdc(), OBJ_BRUSH);
    DrawLine(dc(), PS_SOLID, 359, 274, 478, 274, 2, RGB(0, 208, 255));
    EXPECT_EQ(GetCurrentObject(dc()->GetSafeHdc(), OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(dc()->GetSafeHdc(), OBJ_BRUSH), brush);
    // The pixel is read as red, green, blue from the high byte down, so RGB(0, 208, 255) appears
    // as 0x00D0FF, not in COLORREF byte order.
    EXPECT_EQ(PixelOf(fullWork, 359, 274), 0x00D0FFu);
    // Width 2 fills rows 274 and 275, and the end column 478 is included. The checks below make
    // sure that column 479 and rows 273 and 276 stay free.
    EXPECT_EQ(PixelOf(fullWork, 478, 275), 0x00D0FFu);
    EXPECT_NE(PixelOf(fullWork, 479, 274), 0x00D0FFu);
    EXPECT_NE(PixelOf(fullWork, 400, 276), 0x00D0FFu);
    EXPECT_NE(PixelOf(fullWork, 400, 273), 0x00D0FFu);
}

TEST_F(SetupPagesTest, SpeedVolume)
{
    // Levels 0 to 3 light lamps 0 to 3 directly, while sub-items 1 to 4 highlight buttons 0 to 3.
    // Level 3 with sub-item 4 therefore puts lamp and highlight on the same button.
    struct Case {
        int level;
        int subItem;
        int lamp;
        int button;
    };
    const Case cases[] = { { 0, 0, 0, -1 }, { 3, 4, 3, 3 }, { 1, 1, 1, 0 }, { 2, 2, 2, 1 }, { 4, 5, -1, -1 },
        { -1, -1, -1, -1 }, { INT_MIN, INT_MAX, -1, -1 } };
    for (const Case& c : cases) {
        g_AudioNormalInfo.SoundMode = c.level;
        g_AudioNormalInfo.SetupSubItem = c.subItem;
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawSetupSpeedVolume(dc());
        const auto calls = texts.Calls();
        ExpectPage(419, calls, u"사운드>차량연동 음량");
        // Two fixed lines of explanation follow the path whatever the level is, so the count holds
        // for the out-of-range cases too.
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_TRUE(IsText(
            calls[1], u"차량의 속도에 따라 자동으로", 25, { 400, 195 }, g_rcSpeedVolumeTexts[0], TA_CENTER, kPinkText));
        EXPECT_TRUE(IsText(
            calls[2], u"볼륨크기를 조절합니다.", 25, { 400, 224 }, g_rcSpeedVolumeTexts[1], TA_CENTER, kPinkText));
        for (int i = 0; i < 4; ++i) {
            const std::size_t s = static_cast<std::size_t>(i);
            const RECT top = MakeRect(g_rcSpeedVolumeButtons[s].left, 273, 100, 12);
            // The first 12 rows of a button lie above its lamp, so the highlight can be judged
            // whether or not the lamp is lit.
            EXPECT_TRUE(i == c.button ? Shows(top, 420, { 100 * i, 0 }) : ShowsPage(top, 419)) << c.subItem;
            if (i == c.lamp) {
                EXPECT_TRUE(ShowsSprite(g_rcSpeedVolumeMarks[s], 411)) << c.level;
            } else if (i != c.button) {
                EXPECT_TRUE(ShowsPage(g_rcSpeedVolumeMarks[s], 419)) << c.level << " mark " << i;
            }
        }
    }
}

// The fill is 6 pixels a step and stays on its 270-pixel bar; the number
// shows the value as it comes.
TEST_F(SetupPagesTest, VoiceVolume)
{
    // The volume is limited to 0..45 for the fill: 10 gives 60 pixels, 45 gives 270, and 46 stays
    // at 270. INT_MAX times 6 would overflow an int, so the limit has to act before such a product
    // is formed.
    struct Case {
        int volume;
        std::u16string text;
        LONG fill;
    };
    const Case cases[] = { { 10, u"10", 60 }, { 0, u"0", 0 }, { 45, u"45", 270 }, { 46, u"46", 270 }, { -1, u"-1", 0 },
        { INT_MAX, u"2147483647", 270 }, { INT_MIN, u"-2147483648", 0 } };
    for (const Case& c : cases) {
        g_AudioNormalInfo.SoundVolume = c.volume;
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawSetupVoiceVolume(dc());
        const auto calls = texts.Calls();
        ExpectPage(427, calls, u"사운드>음성인식 음량");
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_TRUE(IsText(calls[1], c.text, 45, { 400, 205 }, g_rcVoiceVolumeValue, TA_CENTER, kPinkText));
        if (c.fill > 0) {
            EXPECT_TRUE(Shows(MakeRect(266, 285, c.fill, 19), 428)) << c.volume;
        }
        // The rest of the bar begins where the fill ends. Volume 10 leaves 210 pixels from x 326,
        // read from (124, 10) of bitmap 429, which lies at (202, 275). At full volume the width is
        // zero.
        const RECT rest = MakeRect(266 + c.fill, 285, 270 - c.fill, 19);
        EXPECT_TRUE(Shows(rest, 429, { rest.left - 202, rest.top - 275 })) << c.volume;
        // Right of the bar's fill area, the bar bitmap goes on.
        EXPECT_TRUE(Shows(MakeRect(536, 275, 62, 39), 429, { 334, 0 })) << c.volume;
    }
}

}
