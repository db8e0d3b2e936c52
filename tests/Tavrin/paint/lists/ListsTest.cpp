// Browsing lists, information and reading screens, and the shared list parts.
#include "CECommonFiles/UI/DrawHelper.h"
#include "tests/Tavrin/paint/lists/PaintListsFixture.h"

#include <climits>

using namespace velka::test;

namespace {

using ListsTest = PaintListsFixture;

// Differs from kMenuText in the blue byte alone: 0xCF is 207, where the menu text has 0.
constexpr COLORREF kTitle = 0x00CFCDE7; // RGB(231, 205, 207)

using Painter = void (CDrawMain::*)(CDC*);

RECT RowIcon(int row) { return g_rcListRowIcons[static_cast<std::size_t>(row)]; }

// The offset counts from the top of the track at y 182. The track is 139 high and the thumb 25, so
// offsets run from 0 to 114, and at 114 the thumb ends level with the track at y 321.
RECT Thumb(LONG offset) { return MakeRect(626, 182 + offset, 3, 25); }

// A strip of the highlight bar left of the row icons.
RECT BarStrip(int row) { return MakeRect(177, 182 + 46 * row, 10, 46); }

// Position and count are stored as 16-bit words, so values outside 0 to 65535 would wrap here;
// tests that need them call DrawScrollBar directly. The selection stays an int and is one-based,
// with 0 for no row.
void SetList(int position, int count, int selection)
{
    g_AudioDiscInfo.DiscWord0 = static_cast<WORD>(position);
    g_AudioDiscInfo.DiscWord2 = static_cast<WORD>(count);
    g_AudioNormalInfo.SoundField2 = selection;
}

// Runs the same content through six painters that differ in the slot they read, the title frame
// and the icon of an unmarked item. Sheet 303 stacks title frames 24 high, and sheet 302 sets
// icons side by side 26 wide, so a frame number times that size gives the source offset.
TEST_F(ListsTest, SixListFamily)
{
    struct Case {
        const char* name;
        Painter painter;
        int slot;
        LONG typeFrame;
        LONG unmarkedFrame;
    };
    const Case cases[] = {
        { "CD", &CDrawMain::DrawCDList, 3, 2, 6 },
        { "MP3 CD", &CDrawMain::DrawMP3CDList, 7, 0, 6 },
        { "MP3 CD 2", &CDrawMain::DrawMP3CDList2, 11, 0, 10 },
        { "USB", &CDrawMain::DrawUSBList, 13, 0, 6 },
        { "USB 2", &CDrawMain::DrawUSBList2, 17, 0, 10 },
        { "My Music", &CDrawMain::DrawMyMusicList, 19, 1, 6 },
    };
    for (const Case& c : cases) {
        // Item 2 is both marked through the attribute and selected through SetList, so row index 1
        // has the marked icon as well as the bar and black text.
        SetSlot422(c.slot, 4, { u"제목", u"하나", u"둘", u"셋" }, { 2 });
        SetList(2, 5, 2);
        // Without a new background the bar, icons and thumb of the previous case would still be in
        // the buffer, and the pixel checks could pass on them.
        Fresh();
        platform::gfx::TextRecorder texts;
        (draw.*c.painter)(dc());
        const auto calls = texts.Calls();
        // Five calls in drawing order: the title, the position text, then three rows. The rows
        // stand 46 apart, at y 196, 242 and 288.
        ASSERT_EQ(calls.size(), 5u) << c.name;
        EXPECT_TRUE(IsText(calls[0], u"제목", 18, { 212, 144 }, g_rcListHeader[1], TA_LEFT, kTitle)) << c.name;
        EXPECT_EQ(calls[1].text, u"2/5");
        EXPECT_TRUE(IsText(calls[2], u"하나", 20, { 224, 196 }, g_rcListRowTexts[0], TA_LEFT, kWhite)) << c.name;
        EXPECT_TRUE(IsText(calls[3], u"둘", 20, { 224, 242 }, g_rcListRowTexts[1], TA_LEFT, kBlack)) << c.name;
        EXPECT_TRUE(IsText(calls[4], u"셋", 20, { 224, 288 }, g_rcListRowTexts[2], TA_LEFT, kWhite)) << c.name;
        EXPECT_TRUE(Shows(g_rcListHeader[0], 303, { 0, 24 * c.typeFrame })) << c.name;
        EXPECT_TRUE(ShowsSprite(RowIcon(0), 302, { 26 * c.unmarkedFrame, 0 })) << c.name;
        EXPECT_TRUE(ShowsSprite(RowIcon(1), 302, { 26 * 2, 0 })) << c.name; // the marked item
        EXPECT_TRUE(ShowsSprite(RowIcon(2), 302, { 26 * c.unmarkedFrame, 0 })) << c.name;
        EXPECT_TRUE(Shows(BarStrip(1), 401)) << c.name;
        // A row without the bar shows the panel, bitmap 286, whose corner lies at (132, 136) on
        // the screen. Taking that corner away from a screen point gives the source point, here
        // (45, 46).
        EXPECT_TRUE(Shows(BarStrip(0), 286, { 177 - 132, 182 - 136 })) << c.name;
        EXPECT_TRUE(Shows(MakeRect(625, 182, 1, 139), 394)) << c.name;
        EXPECT_TRUE(ShowsSprite(Thumb(28), 393)) << c.name;
    }
}

TEST_F(ListsTest, IPodRowKinds)
{
    const std::pair<int, LONG> kinds[] = { { 1, 26 }, { 2, 14 }, { 3, 18 }, { 4, 22 }, { 5, 6 }, { 6, 30 }, { 7, 34 },
        { 8, 38 }, { 9, 5 }, { 0, 5 }, { -1, 5 } };
    for (const auto& [kind, frame] : kinds) {
        // The integers fill attributes 2, 6, 3, 4 and 5 in that order, so the third one is the
        // kind of row 0, and the last two give rows 1 and 2 the kinds 1 and 2. Those two stay
        // fixed at frames 26 and 14 while row 0 goes through the table, where kinds outside 1 to 8
        // fall back to frame 5.
        SetSlot422(23, 4, { u"iPod", u"a", u"b", u"c" }, { 1, 0, kind, 1, 2 });
        SetList(1, 3, 0);
        Fresh();
        draw.DrawIPODList(dc());
        EXPECT_TRUE(Shows(g_rcListHeader[0], 303, { 0, 0 }));
        // Frame 5 has the orange square all over: nothing of it is keyed.
        EXPECT_TRUE(ShowsSprite(RowIcon(0), 302, { 26 * frame, 0 })) << kind;
        EXPECT_TRUE(ShowsSprite(RowIcon(1), 302, { 26 * 26, 0 })) << kind;
        EXPECT_TRUE(ShowsSprite(RowIcon(2), 302, { 26 * 14, 0 })) << kind;
    }
}

TEST_F(ListsTest, TitleOnlyAndTooFewTexts)
{
    SetList(1, 1, 1);
    // The slot holds two texts in each round, so the count alone decides what is drawn. A count of
    // 1 gives the title but no position text, bar or scroll bar, even though row 1 is selected; 0
    // and negative counts leave the bare panel.
    for (int count : { 1, 0, -4 }) {
        SetSlot422(7, count, { u"폴더", u"곡" });
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawMP3CDList(dc());
        EXPECT_EQ(Texts(texts.Calls()),
            count == 1 ? std::vector<std::u16string> { u"폴더" } : std::vector<std::u16string> {});
        EXPECT_TRUE(Shows(BarStrip(0), 286, { 177 - 132, 182 - 136 })) << count;
        EXPECT_TRUE(Shows(g_rcScrollBar, 286, { 625 - 132, 182 - 136 })) << count;
        if (count == 1) {
            EXPECT_TRUE(Shows(g_rcListHeader[0], 303, { 0, 0 }));
        } else {
            EXPECT_TRUE(Shows(g_rcListHeader[0], 286, { 180 - 132, 141 - 136 }));
        }
    }
    // The checked My Music list draws no title with one text.
    SetSlot422(20, 1, { u"목록" });
    Fresh();
    platform::gfx::TextRecorder texts;
    draw.DrawMyMusicList2(dc());
    EXPECT_TRUE(texts.Calls().empty());
    EXPECT_TRUE(Shows(g_rcSetupFrame, 286));
}

TEST_F(ListsTest, RowsStopAtAnEmptyTextAndAtTheThirdRow)
{
    struct Case {
        int count;
        std::vector<std::u16string> texts;
        std::size_t rows;
    };
    // The count includes the title, and rows end at whichever comes first: count - 1, an empty
    // text or the third row. In the first case row 2 is empty, so "c" is not drawn although the
    // count allows for it.
    const Case cases[] = {
        { 4, { u"t", u"a", u"", u"c" }, 1 },
        { 5, { u"t", u"a", u"b", u"c", u"d" }, 3 },
        { 7, { u"t", u"a", u"b", u"c", u"d" }, 3 },
        { 2147483647, { u"t", u"a", u"b", u"c", u"d" }, 3 },
        { 3, { u"t", u"a", u"b", u"c", u"d" }, 2 },
    };
    for (const Case& c : cases) {
        // Filled by hand because SetSlot422 takes its texts as an initializer list, and the vector
        // of a case can't be passed as one.
        CK7422StringData& slot = g_K7422StringHistory[13];
        slot = CK7422StringData {};
        slot.m_nCount = c.count;
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            platform::CopyText(&slot.m_szTexts[i], c.texts[i]);
        SetList(1, 9, 1);
        platform::gfx::TextRecorder texts;
        draw.DrawUSBList(dc());
        // The 2 stands for the title and the position text, which are drawn however many rows
        // follow.
        EXPECT_EQ(texts.Calls().size(), 2 + c.rows) << c.count;
    }
}

TEST_F(ListsTest, SelectionOutsideTheRowsHighlightsNothing)
{
    SetSlot422(3, 4, { u"CD", u"a", u"b", u"c" }, { 0 });
    // Just 1 to 3 name a row. INT_MIN belongs here because taking 1 from it to get a row index
    // would overflow a signed int.
    for (int selection : { 0, 4, 12, -1, INT_MIN, INT_MAX }) {
        SetList(1, 3, selection);
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawCDList(dc());
        for (int row = 0; row < 3; ++row)
            EXPECT_TRUE(Shows(BarStrip(row), 286, { 177 - 132, 182 + 46 * row - 136 })) << selection;
        // Black is the colour of the selected row's text, so no call may have it when no bar is
        // drawn.
        for (const auto& call : texts.Calls())
            EXPECT_NE(call.textColour, kBlack) << selection;
    }
}

TEST_F(ListsTest, CheckedMyMusicList)
{
    SetSlot422(20, 4, { u"My Music", u"a", u"b", u"c" }, { 2 });
    SetList(1, 3, 1);
    // Bit r ticks row r, and 0x05 is binary 101. The box frames are 26 wide in sheet 293: 0 for
    // ticked and selected, 52 for ticked, 78 for neither.
    g_AudioDiscInfo.DiscByte5 = 0x05; // rows 0 and 2 ticked
    Fresh();
    draw.DrawMyMusicList2(dc());
    EXPECT_TRUE(Shows(g_rcListHeader[0], 303, { 0, 24 }));
    EXPECT_TRUE(ShowsSprite(RowIcon(0), 302, { 26 * 6, 0 }));
    EXPECT_TRUE(ShowsSprite(RowIcon(1), 302, { 26 * 2, 0 }));
    EXPECT_TRUE(ShowsSprite(g_rcCheckBoxes[0], 293, { 0, 0 })); // ticked, selected
    EXPECT_TRUE(ShowsSprite(g_rcCheckBoxes[1], 293, { 78, 0 })); // neither
    EXPECT_TRUE(ShowsSprite(g_rcCheckBoxes[2], 293, { 52, 0 })); // ticked
}

TEST_F(ListsTest, ScrollThumbOffsets)
{
    struct Case {
        int position;
        int count;
        LONG offset;
    };
    // One step is 114 / (count - 1) in whole pixels, times position - 1; the last position goes
    // straight to 114. With 5 items the step is 28, so position 4 gives 84, and position 5 gives
    // 114 where plain steps would end at 112. With 65535 items the step is 0, and the thumb stays
    // at the top until the last one.
    const Case cases[] = {
        { 1, 5, 0 },
        { 2, 5, 28 },
        { 3, 5, 56 },
        { 4, 5, 84 },
        { 5, 5, 114 },
        { 2, 3, 57 },
        { 3, 3, 114 },
        { 1, 1, 0 },
        // Counts below 2 and positions off the list stay on the track.
        { 2, 1, 0 },
        { 0, 1, 0 },
        { 0, 0, 0 },
        { 5, 0, 0 },
        { 0, 5, 0 },
        { 7, 5, 114 },
        { 65535, 65535, 114 },
        { 2, 65535, 0 },
        { 65534, 65535, 0 },
        { 40000, 3, 114 },
        { INT_MIN, INT_MAX, 0 },
        { INT_MAX, INT_MIN, 0 },
        { INT_MAX, 2, 114 },
        { INT_MIN, 2, 0 },
    };
    for (const Case& c : cases) {
        Fresh();
        // Called with plain ints, past the 16-bit records, so that extreme values reach the
        // arithmetic. INT_MIN and INT_MAX would overflow a difference taken before the position is
        // limited.
        draw.DrawScrollBar(dc(), c.position, c.count);
        EXPECT_TRUE(ShowsSprite(Thumb(c.offset), 393)) << c.position << " of " << c.count;
        EXPECT_TRUE(Shows(MakeRect(625, 182, 1, 139), 394)) << c.position << " of " << c.count;
    }
}

TEST_F(ListsTest, InfoScreens)
{
    struct Case {
        int mode;
        int firstIcon;
        int rows;
        int slot;
    };
    // The first three modes have two rows and start at icon 1; the other three have three rows and
    // start at icon 0. The last number is the CAN slot with the texts.
    const Case cases[]
        = { { 6, 1, 2, 1 }, { 10, 1, 2, 2 }, { 18, 1, 2, 3 }, { 12, 0, 3, 7 }, { 20, 0, 3, 8 }, { 26, 0, 3, 10 } };
    for (const Case& c : cases) {
        g_AudioNormalInfo.AudioMode = c.mode;
        for (int count : { c.rows, c.rows - 1, 5, -1 }) {
            SetSlotCAN(c.slot, count, { u"앨범", u"가수", u"노래" });
            Fresh();
            // The information screen doesn't lay its own frame, so it has to be drawn first;
            // bitmap 369 then shows wherever the button is left out.
            draw.DrawCentreFrameTall(dc());
            platform::gfx::TextRecorder texts;
            draw.DrawInfoScreen(dc());
            EXPECT_TRUE(Shows(g_rcInfoHeader, 340)) << c.mode;
            for (int k = c.firstIcon; k <= 2; ++k)
                EXPECT_TRUE(Shows(g_rcInfoRows[static_cast<std::size_t>(2 * (k - c.firstIcon))], 339, { 0, 26 * k }))
                    << c.mode;
            // Texts and button appear together or not at all. With three rows a count of 2 draws
            // no text, and a count of 5 still draws three, while the header and icons don't depend
            // on the count.
            const bool shown = count >= c.rows;
            const auto calls = texts.Calls();
            ASSERT_EQ(calls.size(), shown ? static_cast<std::size_t>(c.rows) : 0u) << c.mode << " " << count;
            for (int r = 0; r < static_cast<int>(calls.size()); ++r) {
                const RECT& place = g_rcInfoRows[static_cast<std::size_t>(2 * r + 1)];
                EXPECT_TRUE(IsText(calls[static_cast<std::size_t>(r)], calls[static_cast<std::size_t>(r)].text, 20,
                    { place.left, place.top }, place, TA_LEFT, 0x00EDE9EF));
            }
            if (shown) {
                EXPECT_TRUE(Shows(g_rcDialogButtonOne, 373)) << c.mode;
            } else {
                EXPECT_TRUE(Shows(g_rcDialogButtonOne, 369, { 315 - 132, 347 - 136 })) << c.mode;
            }
        }
    }
    // Any other mode draws nothing.
    g_AudioNormalInfo.AudioMode = 5;
    Fresh();
    draw.DrawInfoScreen(dc());
    EXPECT_TRUE(ShowsBackground(g_rcCentreFrameTall));
}

TEST_F(ListsTest, LoadingFramesTurnOnePerPaint)
{
    // The frame moves on before it is drawn, so the first paint shows 1, and after 5 it returns to
    // 0. The object keeps the frame between paints, and Fresh doesn't reset it.
    const int expected[] = { 1, 2, 3, 4, 5, 0, 1 };
    for (int frame : expected) {
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawLoadingScreen(dc(), u"CD를 읽고 있습니다.");
        EXPECT_EQ(draw.GetLoadingFrame(), frame);
        EXPECT_TRUE(Shows(g_rcLoadingAnimation, 304, { 136 * frame, 0 })) << frame;
        ASSERT_EQ(texts.Calls().size(), 1u);
        EXPECT_TRUE(
            IsText(texts.Calls()[0], u"CD를 읽고 있습니다.", 20, { 400, 343 }, g_rcLoadingText, TA_CENTER, 0x00EDE9E5));
    }
}

}
