// The setup menu's pieces and the system pages: placements read back from the
// signature artwork, texts from the recording sink.
#include "CECommonFiles/UI/DrawHelper.h"
#include "tests/Tavrin/paint/lists/PaintListsFixture.h"

using namespace velka::test;

namespace {

using SetupMenuTest = PaintListsFixture;

// Paints single menu pieces and three system pages onto a work canvas, then compares regions of it
// with bitmaps named by resource number. Inputs travel either as painter arguments or through the
// shared g_AudioNormalInfo record and the text slots, so they are set before the painter runs.
// Fresh() starts a new canvas for each case, which keeps one case's pixels from satisfying the
// next. Where texts matter, a TextRecorder is created before the painting and its calls are read
// afterwards in drawing order. Most tests loop over a table that mixes valid values with values
// outside the range.
TEST_F(SetupMenuTest, TopMenuHighlightsTheCategoryTile)
{
    // Categories do not count straight through the tiles: 1 and 2 give tiles 0 and 1, 4 and 5 give
    // tiles 2 and 3, and 3 has no tile. A plain category - 1 would light the wrong tile for 4.
    struct Case {
        int category;
        int tile; // -1: none
    };
    const Case cases[] = { { 1, 0 }, { 2, 1 }, { 4, 2 }, { 5, 3 }, { 3, -1 }, { 0, -1 }, { 6, -1 }, { -1, -1 } };
    for (const Case& c : cases) {
        g_AudioNormalInfo.SetupCategory = c.category;
        Fresh();
        draw.DrawSetupTop(dc());
        // The highlight goes on top of the menu picture, so DrawSetupTop has to run first.
        draw.DrawSetupCategoryHighlight(dc());
        for (int tile = 0; tile < 4; ++tile) {
            const RECT& rect = g_rcSetupCategoryTiles[static_cast<std::size_t>(tile)];
            if (tile == c.tile) {
                // Sheet 404 stacks the highlighted tiles 82 pixels apart, so category 4 (tile 2)
                // is read from y 164. The other tiles must still match picture 402, whose top-left
                // corner lies at (132, 136).
                EXPECT_TRUE(Shows(rect, 404, POINT { 0, 82 * tile })) << c.category;
            } else {
                EXPECT_TRUE(Shows(rect, 402, POINT { rect.left - 132, rect.top - 136 })) << c.category;
            }
        }
    }
}

TEST_F(SetupMenuTest, PanelsAndNotice)
{
    // Each painter is paired with the bitmap it should leave behind. Picture 369 is the one
    // checked against the tall centre frame instead of the setup frame.
    const std::pair<void (CDrawMain::*)(CDC*), int> panels[]
        = { { &CDrawMain::DrawMenuFrame, 287 }, { &CDrawMain::DrawMenuListFrame, 286 },
              { &CDrawMain::DrawSetupTop, 402 }, { &CDrawMain::DrawCentreFrameTall, 369 } };
    for (const auto& [painter, id] : panels) {
        Fresh();
        (draw.*painter)(dc());
        EXPECT_TRUE(Shows(id == 369 ? g_rcCentreFrameTall : g_rcSetupFrame, id)) << id;
    }
    Fresh();
    draw.DrawFirmwareNotice(dc());
    EXPECT_TRUE(Shows(g_rcFirmwareNotice, IDB_FIRMWARE_NOTICE));
    // Painted last on the full screen while the notice flag is 1.
    draw.SetFirmwareNotice(1);
    // A failed full paint ends the test here, because the pixels after it would prove nothing
    // about the notice.
    ASSERT_TRUE(PaintType(DISPLAY_FULL));
    EXPECT_TRUE(Shows(g_rcFirmwareNotice, IDB_FIRMWARE_NOTICE));
}

TEST_F(SetupMenuTest, PathPositionAndRowTexts)
{
    // The recorder has to exist before the first draw call, and the indexes below follow the order
    // of those calls.
    platform::gfx::TextRecorder texts;
    draw.DrawMenuPath(dc(), u"화면>밝기조정");
    draw.DrawMenuPosition(dc(), 1, 3);
    draw.DrawMenuRowText(dc(), u"밝기", 1, 1);
    draw.DrawMenuRowText(dc(), u"명암", 2, 0);
    // List row texts start at x 224, menu row texts at 196. The 28 pixels between them make room
    // for the 26-pixel icon that list rows carry at x 189.
    draw.DrawListRowText(dc(), u"한국어", 2, 1);
    // A selected value of 2 counts as not selected: the text comes out white, as with 0. Black
    // needs exactly 1.
    draw.DrawListRowText(dc(), u"English", 0, 2);
    const auto calls = texts.Calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_TRUE(IsText(calls[0], u"화면>밝기조정", 18, { 182, 144 }, g_rcMenuPath, TA_LEFT, kMenuText));
    // Right-aligned: "1/3" ends at x 614.
    EXPECT_TRUE(IsText(calls[1], u"1/3", 18, { 614, 144 }, g_rcMenuPosition, TA_RIGHT, kMenuText));
    EXPECT_TRUE(IsText(calls[2], u"밝기", 20, { 196, 242 }, g_rcMenuRowTexts[1], TA_LEFT, kBlack));
    EXPECT_TRUE(IsText(calls[3], u"명암", 20, { 196, 288 }, g_rcMenuRowTexts[2], TA_LEFT, kWhite));
    EXPECT_TRUE(IsText(calls[4], u"한국어", 20, { 224, 288 }, g_rcListRowTexts[2], TA_LEFT, kBlack));
    EXPECT_TRUE(IsText(calls[5], u"English", 20, { 224, 196 }, g_rcListRowTexts[0], TA_LEFT, kWhite));
}

// Rows outside the three places draw nothing, in every row painter.
TEST_F(SetupMenuTest, RowsOutsideZeroToTwoDrawNothing)
{
    // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
    // Both extremes matter: a row used as an array index, or multiplied by the 46-pixel pitch,
    // before the range check would read out of bounds or overflow.
    for (int row : { -1, 3, 11, -2147483647 - 1, 2147483647 }) {
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawMenuHighlight(dc(), row);
        draw.DrawMenuRowText(dc(), u"x", row, 1);
        draw.DrawListRowText(dc(), u"x", row, 1);
        draw.DrawCheckBox(dc(), 1, row, 1);
        draw.DrawSelectionMark(dc(), 1, row, 1);
        draw.DrawNarrowToggleButton(dc(), u"x", row, 1);
        draw.DrawToggleButton(dc(), u"x", row, 1);
        draw.DrawListRowIcon(dc(), row, 2);
        draw.DrawPhoneRowIcon(dc(), row, 2);
        draw.DrawPhoneNumberTypeIcon(dc(), row, 0, 22);
        EXPECT_TRUE(texts.Calls().empty()) << row;
        // The canvas is compared as well as the texts, since highlights, boxes and icons leave no
        // text call behind.
        EXPECT_TRUE(ShowsBackground(g_rcCentre)) << row;
    }
}

TEST_F(SetupMenuTest, HighlightRows)
{
    for (int row = 0; row < 3; ++row) {
        Fresh();
        draw.DrawMenuHighlight(dc(), row);
        // Rows are 46 pixels high without a gap, so row 2 covers y 274 up to 320.
        EXPECT_TRUE(Shows(MakeRect(177, 182 + 46 * row, 446, 46), 401)) << row;
    }
}

// Check boxes (293) and selection marks (291) share the frame rule.
TEST_F(SetupMenuTest, MarkFrames)
{
    // The frame depends on both flags: on and selected gives 0, off and selected 1, on and
    // unselected 2, off and unselected 3. Any flag other than 0 or 1 falls to frame 3, even when
    // the other flag is 1.
    struct Case {
        int on;
        int selected;
        LONG frame;
    };
    const Case cases[] = { { 1, 1, 0 }, { 0, 1, 1 }, { 1, 0, 2 }, { 0, 0, 3 }, { 2, 1, 3 }, { 1, 2, 3 }, { 2, 2, 3 } };
    for (const Case& c : cases)
        for (int row = 0; row < 3; ++row) {
            Fresh();
            draw.DrawCheckBox(dc(), c.on, row, c.selected);
            // Both marks go onto one canvas, as they occupy different places in the row. With on 1
            // and selected 0 each is read from x 52 of its own sheet, two frames of 26 pixels.
            draw.DrawSelectionMark(dc(), c.on, row, c.selected);
            EXPECT_TRUE(ShowsSprite(g_rcCheckBoxes[static_cast<std::size_t>(row)], 293, POINT { 26 * c.frame, 0 }))
                << c.on << c.selected << row;
            EXPECT_TRUE(ShowsSprite(MakeRect(189, 192 + 46 * row, 26, 26), 291, POINT { 26 * c.frame, 0 }))
                << c.on << c.selected << row;
        }
}

TEST_F(SetupMenuTest, ToggleButtonsWithCentredText)
{
    // frameX is the button's width when it is not selected: 47 for the narrow sheet 288, 97 for
    // the wide sheet 289. textX is the centre of the label, not its left edge.
    struct Case {
        bool narrow;
        int selected;
        int id;
        LONG frameX;
        LONG textX;
    };
    const Case cases[] = { { true, 1, 288, 0, 588 }, { true, 0, 288, 47, 588 }, { false, 1, 289, 0, 563 },
        { false, 2, 289, 97, 563 } };
    for (const Case& c : cases)
        for (int row = 0; row < 3; ++row) {
            Fresh();
            platform::gfx::TextRecorder texts;
            const std::size_t r = static_cast<std::size_t>(row);
            if (c.narrow)
                draw.DrawNarrowToggleButton(dc(), u"켜기", row, c.selected);
            else
                draw.DrawToggleButton(dc(), u"켜기", row, c.selected);
            const RECT& rect = c.narrow ? g_rcRowSmallButtons[r] : g_rcToggleButtons[r];
            const auto calls = texts.Calls();
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_TRUE(IsText(calls[0], u"켜기", 16, { c.textX, rect.top + 4 }, rect, TA_CENTER, kWhite));
            // The label is drawn over the button: check the sheet where no glyph is.
            EXPECT_TRUE(ShowsSprite(MakeRect(rect.left, rect.top, rect.right - rect.left, 4), c.id, { c.frameX, 0 }));
        }
}

// ---- system pages ----

TEST_F(SetupMenuTest, MemoryValuesNeedAB)
{
    // A value is shown when the slot holds at least two texts and the value has a capital B: "64"
    // and "12mb" are dropped, while a bare "B" passes. Each value is judged alone, so a missing
    // total does not hide the used amount.
    struct Case {
        int count;
        std::u16string used;
        std::u16string total;
        std::vector<std::u16string> shown;
    };
    const Case cases[] = {
        { 2, u"12MB", u"64MB", { u"시스템>메모리 정보", u"12MB", u"64MB" } },
        { 2, u"12MB", u"64", { u"시스템>메모리 정보", u"12MB" } },
        { 2, u"12mb", u"1GB", { u"시스템>메모리 정보", u"1GB" } },
        { 1, u"12MB", u"64MB", { u"시스템>메모리 정보" } },
        { -3, u"12MB", u"64MB", { u"시스템>메모리 정보" } },
        { 9, u"B", u"B", { u"시스템>메모리 정보", u"B", u"B" } },
    };
    for (const Case& c : cases) {
        SetSlotCAN(12, c.count, { c.used, c.total });
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawSetupMemoryInfo(dc());
        const auto calls = texts.Calls();
        EXPECT_EQ(Texts(calls), c.shown) << c.count;
        for (std::size_t i = 1; i < calls.size(); ++i) {
            // Finds the row a text belongs to when one value was dropped. With "12mb" and "1GB"
            // the first value drawn is the total, so it belongs in row 1. The test on i separates
            // the two equal "B" texts.
            const RECT& rect = g_rcMemoryInfoValues[calls[i].text == c.used && i == 1 ? 0 : 1];
            EXPECT_TRUE(IsText(calls[i], calls[i].text, 20, { 584, rect.top }, rect, TA_RIGHT, kWhite));
        }
        EXPECT_TRUE(Shows(MakeRect(132, 170, 300, 190), 405, { 0, 0 })); // left of the values
        // These 8 rows end at y 144, where the path text starts, so no glyph can disturb the
        // comparison.
        EXPECT_TRUE(Shows(MakeRect(132, 136, 536, 8), 287));
    }
}

TEST_F(SetupMenuTest, VoiceModeTileAndLamp)
{
    // Tile and lamp come from different fields: sub-item 1 or 2 highlights tile 0 or 1, and mode 1
    // or 2 lights lamp 0 or 1. Sub-item 2 with mode 1 therefore highlights the second tile and
    // lights the first lamp.
    struct Case {
        int subItem;
        int mode;
        int tile; // -1 none
        int lamp; // -1 none
    };
    // Mode 0 is the record's default: no lamp until the head unit sends one.
    const Case cases[] = { { 2, 1, 1, 0 }, { 1, 2, 0, 1 }, { 0, 0, -1, -1 }, { 3, 3, -1, -1 }, { -1, -1, -1, -1 },
        { 1, 2147483647, 0, -1 } };
    for (const Case& c : cases) {
        g_AudioNormalInfo.SetupSubItem = c.subItem;
        g_AudioNormalInfo.SetupA8 = c.mode;
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawSetupVoiceMode(dc());
        EXPECT_EQ(Texts(texts.Calls()), std::vector<std::u16string> { u"시스템>음성인식모드" });
        for (int i = 0; i < 2; ++i) {
            const std::size_t n = static_cast<std::size_t>(i);
            const RECT& tile = g_rcVoiceModeButtons[n];
            const RECT& lamp = g_rcVoiceModeMarks[n];
            // The strip of the tile above its lamp.
            const RECT strip = MakeRect(tile.left, tile.top, 100, 12);
            if (i == c.tile) {
                EXPECT_TRUE(Shows(strip, 426, { 100 * i, 0 })) << c.subItem;
            } else {
                EXPECT_TRUE(Shows(strip, 425, { tile.left - 132, tile.top - 170 })) << c.subItem;
            }
            if (i == c.lamp) {
                EXPECT_TRUE(ShowsSprite(lamp, 411)) << c.mode;
            } else if (i != c.tile) {
                // An unlit lamp on the highlighted tile is left unchecked, because the highlight
                // has replaced the page's pixels there.
                EXPECT_TRUE(Shows(lamp, 425, { lamp.left - 132, lamp.top - 170 })) << c.mode;
            }
        }
    }
}

TEST_F(SetupMenuTest, LanguageRows)
{
    // Sub-item 2 selects the English row and any other value the Korean one. The frames follow the
    // mark rule: sub-item 3 with language 2 gives frame 1 (selected, off) and frame 2 (on,
    // unselected).
    struct Case {
        int subItem;
        int language;
        int sel;
        LONG frame0;
        LONG frame1;
    };
    const Case cases[] = { { 0, 1, 0, 0, 3 }, { 3, 2, 0, 1, 2 }, { 1, 2, 0, 1, 2 }, { 2, 1, 1, 2, 1 },
        { 2, 2, 1, 3, 0 }, { -5, 0, 0, 1, 3 } };
    for (const Case& c : cases) {
        g_AudioNormalInfo.SetupSubItem = c.subItem;
        g_AudioNormalInfo.SetupA6 = c.language;
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawSetupLanguage(dc());
        const auto calls = texts.Calls();
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_TRUE(IsText(calls[0], u"시스템>언어선택", 18, { 182, 144 }, g_rcMenuPath, TA_LEFT, kMenuText));
        EXPECT_TRUE(
            IsText(calls[1], u"한국어", 20, { 224, 196 }, g_rcListRowTexts[0], TA_LEFT, c.sel == 0 ? kBlack : kWhite));
        EXPECT_TRUE(
            IsText(calls[2], u"English", 20, { 224, 242 }, g_rcListRowTexts[1], TA_LEFT, c.sel == 1 ? kBlack : kWhite));
        const RECT& bar = g_rcMenuRows[static_cast<std::size_t>(c.sel)];
        // Eight pixels from x 177 stop short of the icon at 189, so this strip holds nothing but
        // the highlight.
        EXPECT_TRUE(Shows(MakeRect(bar.left, bar.top, 8, 46), 401)) << c.subItem;
        EXPECT_TRUE(ShowsSprite(g_rcListRowIcons[0], 291, { 26 * c.frame0, 0 })) << c.subItem;
        EXPECT_TRUE(ShowsSprite(g_rcListRowIcons[1], 291, { 26 * c.frame1, 0 })) << c.subItem;
        // The page has two languages, so the third icon place must still show the bare list panel.
        EXPECT_TRUE(Shows(g_rcListRowIcons[2], 286, { 189 - 132, 284 - 136 })) << c.subItem;
        EXPECT_TRUE(ShowsBackground(MakeRect(0, 0, 132, 528)));
    }
}

}
