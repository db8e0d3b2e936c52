// Phone screens: call texts, paths and keypads, recent calls, the phone book
// and one entry.
#include "CECommonFiles/UI/DrawHelper.h"
#include "tests/Tavrin/paint/lists/PaintListsFixture.h"

#include <climits>

using namespace velka::test;

namespace {

RECT Key(int index) { return g_rcCallKeys[static_cast<std::size_t>(index)]; }

class PhoneTest : public PaintListsFixture {
protected:
    // A key of the plain (364) or lit (365) keypad, at its own place.
    ::testing::AssertionResult KeyShows(int index, int id)
    {
        // The keypad's corner is at (202, 271) on the screen, so a key at (274, 313) is compared
        // with sheet point (72, 42). Both sheets share this layout, and the id alone tells plain
        // from lit.
        const RECT key = Key(index);
        return Shows(key, id, { key.left - 202, key.top - 271 });
    }
};

TEST_F(PhoneTest, CallPathByState)
{
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_PHONE_INCOMING_CALL;
    struct Case {
        int state;
        int counter;
        std::vector<std::u16string> path;
    };
    // State 2 shows the counter, states 1, 3 and 4 a fixed text, and the rest nothing even with a
    // counter set. Each full 60 counts lose 4 before the split into hours, minutes and seconds: 94
    // becomes 90, or 00:01:30, and 3725 loses 62 * 4 = 248 and becomes 3477, or 00:57:57. Division
    // rounds towards zero, so -94 becomes -90, and each part keeps its sign.
    const Case cases[] = {
        { 1, 0, { u"통화중 ... " } },
        { 3, 0, { u"통화대기" } },
        { 4, 0, { u"통화 종료" } },
        { 2, 94, { u"00:01:30" } },
        { 2, 64, { u"00:01:00" } },
        { 2, 3725, { u"00:57:57" } },
        { 2, 0, { u"00:00:00" } },
        { 2, 65535, { u"16:59:27" } },
        { 2, -94, { u"00:-1:-30" } },
        { 0, 94, {} },
        { 5, 94, {} },
        { -1, 94, {} },
    };
    for (const Case& c : cases) {
        g_AudioBTInfo.PhoneState = c.state;
        g_AudioBTInfo.PhoneWord1 = c.counter;
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawIncomingCall(dc());
        std::vector<std::u16string> paths;
        for (const auto& call : texts.Calls())
            if (call.clip == g_rcMenuPath) {
                paths.push_back(call.text);
                EXPECT_TRUE(IsText(call, call.text, 18, { 182, 144 }, g_rcMenuPath, TA_LEFT, kMenuText));
            }
        EXPECT_EQ(paths, c.path) << c.state << " " << c.counter;
        EXPECT_TRUE(Shows(g_rcCallMicHint, 338));
    }
    // Any counter formats whole.
    g_AudioBTInfo.PhoneState = 2;
    for (int counter : { INT_MIN, INT_MAX, -1 }) {
        g_AudioBTInfo.PhoneWord1 = counter;
        platform::gfx::TextRecorder texts;
        draw.DrawIncomingCall(dc());
        ASSERT_FALSE(texts.Calls().empty());
        // The path is the last text drawn. Eight characters is the length of 00:00:00, and wide or
        // negative parts can only make it longer.
        EXPECT_GE(texts.Calls().back().text.size(), 8u) << counter;
    }
}

TEST_F(PhoneTest, CallTextsFromTheirSlots)
{
    SetSlotCAN(14, 2, { u"홍길동", u"010-1234-5678" });
    // The count of 1 leaves the second text out, although it is stored in the slot.
    SetSlot422(24, 1, { u"김철수", u"unused" });
    struct Case {
        int mode;
        std::vector<std::u16string> texts;
    };
    const Case cases[] = { { AUDIO_MODE_PHONE_INCOMING_CALL, { u"홍길동", u"010-1234-5678" } },
        { AUDIO_MODE_PHONE_OUTGOING_CALL, { u"Phone", u"김철수" } } };
    // The outgoing call is painted whole and so begins with its path text "Phone", while the
    // incoming one uses DrawCallText alone. That is why the first caller line is call 1 in one
    // case and call 0 in the other.
    for (const Case& c : cases) {
        g_AudioNormalInfo.AudioMode = c.mode;
        platform::gfx::TextRecorder texts;
        if (c.mode == AUDIO_MODE_PHONE_OUTGOING_CALL)
            draw.DrawOutgoingCall(dc());
        else
            draw.DrawCallText(dc());
        const auto calls = texts.Calls();
        EXPECT_EQ(Texts(calls), c.texts);
        const auto& first = calls[c.mode == AUDIO_MODE_PHONE_OUTGOING_CALL ? 1 : 0];
        EXPECT_TRUE(IsText(first, first.text, 24, { 204, 191 }, g_rcCallTextLines[0], TA_LEFT, kWhite));
    }
    // The text is there but the count is 0, so nothing may be drawn.
    SetSlotCAN(14, 0, { u"x" });
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_PHONE_INCOMING_CALL;
    platform::gfx::TextRecorder texts;
    draw.DrawCallText(dc());
    EXPECT_TRUE(texts.Calls().empty());
}

TEST_F(PhoneTest, IncomingKeypad)
{
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_PHONE_INCOMING_CALL;
    struct Case {
        int selection;
        int microphone;
        LONG switchFrame;
        LONG micFrame;
        int litKey; // of 365, -1 none
    };
    // Selections are one-based, so 1 lights key 0 and 16 lights key 15. Keys 8 and 9 have sheets
    // of their own with frames 72 wide, so selections 9 and 10 change a frame there and light
    // nothing from sheet 365.
    const Case cases[] = {
        // Selection 10 is key 9, the microphone: red when it is off (0), else orange.
        { 10, 0, 0, 2, -1 },
        { 10, 1, 0, 1, -1 },
        { 10, 7, 0, 1, -1 },
        { 9, 0, 1, 0, -1 },
        { 1, 0, 0, 0, 0 },
        { 16, 0, 0, 0, 15 },
        // No selection (the default) or past the keys: nothing lit.
        { 0, 0, 0, 0, -1 },
        { 17, 0, 0, 0, -1 },
        { -3, 0, 0, 0, -1 },
        { INT_MIN, 0, 0, 0, -1 },
    };
    for (const Case& c : cases) {
        g_AudioNormalInfo.SoundField3 = c.selection;
        g_AudioBTInfo.PhoneBits5 = c.microphone;
        Fresh();
        draw.DrawCallKeypad(dc());
        EXPECT_TRUE(Shows(Key(8), 357, { 72 * c.switchFrame, 0 })) << c.selection;
        EXPECT_TRUE(Shows(Key(9), 362, { 72 * c.micFrame, 0 })) << c.selection;
        // Going through the whole keypad also proves that no second key is lit. Keys 8 and 9 are
        // passed over, as they were compared with their own sheets above.
        for (int k = 0; k < 16; ++k) {
            if (k == 8 || k == 9)
                continue;
            EXPECT_TRUE(KeyShows(k, k == c.litKey ? 365 : 364)) << c.selection << " key " << k;
        }
    }
}

TEST_F(PhoneTest, OutgoingKeypad)
{
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_PHONE_OUTGOING_CALL;
    // In an outgoing call keys 8 and 9 come from the keypad sheets like the others, so the rule is
    // the same for all sixteen: key selection - 1 is lit, and 0, 17 and 1000 light none.
    for (int selection : { 10, 9, 1, 16, 0, 17, 1000 }) {
        g_AudioNormalInfo.SoundField3 = selection;
        Fresh();
        draw.DrawOutgoingCall(dc());
        for (int k = 0; k < 16; ++k)
            EXPECT_TRUE(KeyShows(k, k == selection - 1 ? 365 : 364)) << selection << " key " << k;
    }
    // Selection 10: the delete key, copied from (72, 42) of the lit keypad.
    g_AudioNormalInfo.SoundField3 = 10;
    Fresh();
    draw.DrawCallKeypad(dc());
    EXPECT_TRUE(Shows(MakeRect(274, 313, 72, 42), 365, { 72, 42 }));
}

TEST_F(PhoneTest, RecentCallKinds)
{
    const std::pair<int, LONG> kinds[] = { { 0, -1 }, { 1, 6 }, { 2, 2 }, { 3, 10 }, { 4, 14 }, { 5, -1 } };
    for (const auto& [kind, frame] : kinds) {
        // The third integer is the kind of row 0; rows 1 and 2 keep the kinds 1 and 2, which gives
        // them frames 6 and 2 in each round.
        SetSlot422(26, 4, { u"최근통화", u"엄마", u"회사", u"친구" }, { 0, 0, kind, 1, 2 });
        g_AudioDiscInfo.DiscWord0 = 3;
        g_AudioDiscInfo.DiscWord2 = 5;
        g_AudioNormalInfo.SoundField2 = 3;
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawRecentCalls(dc());
        const auto calls = texts.Calls();
        ASSERT_EQ(calls.size(), 5u);
        EXPECT_TRUE(IsText(calls[0], u"최근통화", 18, { 182, 144 }, g_rcMenuPath, TA_LEFT, kMenuText));
        EXPECT_EQ(calls[1].text, u"3/5");
        EXPECT_TRUE(IsText(calls[2], u"엄마", 20, { 224, 196 }, g_rcListRowTexts[0], TA_LEFT, kWhite));
        EXPECT_TRUE(IsText(calls[4], u"친구", 20, { 224, 288 }, g_rcListRowTexts[2], TA_LEFT, kBlack));
        // Kinds outside 1 to 4 have no icon. The panel is compared without a key, so a stray
        // sprite pixel would be noticed.
        if (frame < 0) {
            EXPECT_TRUE(Shows(g_rcListRowIcons[0], 286, { 189 - 132, 192 - 136 })) << kind;
        } else {
            EXPECT_TRUE(ShowsSprite(g_rcListRowIcons[0], 358, { 26 * frame, 0 })) << kind;
        }
        EXPECT_TRUE(ShowsSprite(g_rcListRowIcons[1], 358, { 26 * 6, 0 }));
        EXPECT_TRUE(ShowsSprite(g_rcListRowIcons[2], 358, { 26 * 2, 0 }));
        // Selection 3 puts the bar on the third row, at 182 + 2 * 46 = 274. Position 3 of 5 moves
        // the thumb by two steps of 28, which is 56.
        EXPECT_TRUE(Shows(MakeRect(177, 274, 10, 46), 401));
        EXPECT_TRUE(ShowsSprite(MakeRect(626, 182 + 56, 3, 25), 393));
    }
}

TEST_F(PhoneTest, PhoneBookMarksStandRightAligned)
{
    struct Case {
        int flags;
        std::vector<LONG> frames; // columns 0..2, -1 empty
    };
    // Bit 1 gives frame 22, bit 2 frame 18 and bit 4 frame 26, in that order from left to right
    // and pushed to the right edge. Flags 5 set the first and third, so column 0 is empty and 22
    // and 26 fill columns 1 and 2. Higher bits count for nothing: 8 shows no mark, and -1, with
    // all bits set, shows three.
    const Case cases[] = {
        { 0, { -1, -1, -1 } },
        { 5, { -1, 22, 26 } },
        { 1, { -1, -1, 22 } },
        { 2, { -1, -1, 18 } },
        { 7, { 22, 18, 26 } },
        { 8, { -1, -1, -1 } },
        { -1, { 22, 18, 26 } },
    };
    for (const Case& c : cases) {
        SetSlot422(27, 2, { u"전화번호부", u"홍길동" }, { 0, 0, c.flags });
        // The row is selected so that an empty column can be recognised by the highlight bar,
        // whose corner is at (177, 182); column 0 is therefore compared with bar point (349, 10).
        g_AudioNormalInfo.SoundField2 = 1;
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawPhoneBook(dc());
        const auto calls = texts.Calls();
        ASSERT_EQ(calls.size(), 3u);
        // Menu row text, not list row text.
        EXPECT_TRUE(IsText(calls[2], u"홍길동", 20, { 196, 197 }, g_rcMenuRowTexts[0], TA_LEFT, kBlack));
        for (int column = 0; column < 3; ++column) {
            const RECT place = MakeRect(526 + 26 * column, 192, 26, 26);
            const LONG frame = c.frames[static_cast<std::size_t>(column)];
            if (frame < 0) {
                EXPECT_TRUE(Shows(place, 401, { place.left - 177, place.top - 182 })) << c.flags << " " << column;
            } else {
                EXPECT_TRUE(ShowsSprite(place, 358, { 26 * frame, 0 })) << c.flags << " " << column;
            }
        }
    }
}

TEST_F(PhoneTest, PhoneBookEntry)
{
    struct Case {
        int count;
        int selection;
        std::size_t numbers;
        int lit; // -1 none
    };
    // The count includes the name, so numbers are count - 1, at most 3: a count of 5 still gives
    // three, and "x" is not drawn. Selection 4 and INT_MIN name no row and light no button.
    const Case cases[] = { { 2, 0, 1, -1 }, { 4, 2, 3, 1 }, { 5, 3, 3, 2 }, { 3, 4, 2, -1 }, { 2, INT_MIN, 1, -1 } };
    for (const Case& c : cases) {
        SetSlot422(28, c.count, { u"홍길동", u"010", u"02", u"031", u"x" });
        g_AudioNormalInfo.SoundField3 = c.selection;
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawPhoneBookEntry(dc());
        const auto calls = texts.Calls();
        // One name, three labels that are drawn whether or not a number exists, and the numbers
        // themselves.
        ASSERT_EQ(calls.size(), 1 + 3 + c.numbers) << c.count;
        EXPECT_EQ(calls[0].text, u"홍길동");
        const std::u16string labels[] = { u"휴대폰", u"집", u"사무실" };
        const LONG icons[] = { 22, 18, 26 };
        // The calls alternate label and number by row, and rows without a number have just the
        // label. A running index is needed because the position of a label depends on the numbers
        // before it.
        std::size_t next = 1;
        for (int r = 0; r < 3; ++r) {
            const std::size_t n = static_cast<std::size_t>(r);
            EXPECT_TRUE(
                IsText(calls[next++], labels[r], 20, { 224, 196 + 46 * r }, g_rcPhoneRowLabels[n], TA_LEFT, kWhite));
            if (n < c.numbers) {
                const auto& number = calls[next++];
                EXPECT_TRUE(
                    IsText(number, number.text, 20, { 322, 196 + 46 * r }, g_rcPhoneRowTexts[n], TA_LEFT, kWhite));
            }
            EXPECT_TRUE(ShowsSprite(g_rcPhoneRowIcons[n], 358, { 26 * icons[r], 0 }));
            // Sheet 356 has the lit button at x 0 and the plain one at x 91.
            EXPECT_TRUE(ShowsSprite(g_rcPhoneRowCallButtons[n], 356, { r == c.lit ? 0 : 91, 0 }))
                << c.selection << " row " << r;
        }
        // No highlight bar, no scroll bar.
        EXPECT_TRUE(Shows(MakeRect(177, 182, 10, 138), 286, { 177 - 132, 182 - 136 }));
        EXPECT_TRUE(Shows(g_rcScrollBar, 286, { 625 - 132, 182 - 136 }));
    }
}

}
