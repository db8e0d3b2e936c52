// The Bluetooth phone screens: menu, list, one phone's actions,
// registration, messages and calls.
#include "tests/VelkaGUI/paint/ScreensFixture.h"

using namespace velka::test;

namespace {

// Checks what the phone screens paint by setting fields of the `audio` record, painting, and
// reading the result back. Page selects a menu-screen mode and repaints the whole screen. The
// tests then ask Element or Shows which bitmap lies in a layout rectangle, and a TextRecorder
// which texts were written, in what order and style. Record fields keep their values between the
// passes of a loop, so each pass sets the ones its case varies. A recorder has to exist before
// Page runs, or it misses the calls.
class VelkaGUIScreensPhone : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        audio.VolumeState = 0; // no volume number among the texts
        audio.PhoneTexts = { u"Alpha", u"Beta", u"Gamma", u"Delta", u"Echo", u"Foxtrot", u"Golf", u"Hotel" };
    }
    void Page(int mode)
    {
        Screen(CZovazodUdozOzar::kAudioScreenMenu, mode);
        PaintFull();
    }
};

TEST_F(VelkaGUIScreensPhone, MenuCursor)
{
    struct Case {
        int menuItem;
        int place; // -1 none
        int id, frame;
    };
    // Place k is under the cursor at menuItem 16 * (k + 1) + 5, so 21, 37 and 53 give 0, 1 and 2.
    // 69 would be a fourth place and 5 one before the first; both leave the plain panel in all
    // three.
    const Case cases[] = { { 21, 0, IDB_PHONE_MENU_BUTTONS, 0 }, { 37, 1, IDB_PHONE_MENU_BUTTONS, 1 },
        { 53, 2, IDB_DEFAULT_RETURN, 1 }, { 69, -1, 0, 0 }, { 5, -1, 0, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuItem);
        audio.MenuItem = c.menuItem;
        Page(108);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(Element(g_rcPhoneMenuButtons[static_cast<std::size_t>(k)], 40, 4),
                k == c.place ? E(c.id, c.frame) : E(IDB_PHONE_MENU_PANEL, 0))
                << k;
        }
    }
}

TEST_F(VelkaGUIScreensPhone, ListNamesPlaceholdersAndSelection)
{
    struct Case {
        int count, menuItem;
        int selected; // entry in the selection colour, -1 none
        bool returnLit;
    };
    // menuItem / 16 - 1 gives the row: 85 gives 4, the last name, 101 gives 5, the Return button,
    // and 117 gives 6, which lights nothing. The selection colour does not need a name: with count
    // 0, row 0 is coloured while it shows dashes. A count of 7 stops at the five rows, and -1 acts
    // like an empty list.
    const Case cases[] = {
        { 0, 21, 0, false },
        { 3, 53, 2, false },
        { 7, 85, 4, false },
        { 3, 101, -1, true },
        { 5, 117, -1, false },
        { -1, 37, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << "/" << c.menuItem);
        audio.PhoneTextCount = c.count;
        audio.MenuItem = c.menuItem;
        platform::gfx::TextRecorder texts;
        Page(112);
        EXPECT_EQ(
            Element(g_rcPhoneListItems[5], 40, 4), c.returnLit ? E(IDB_DEFAULT_RETURN, 1) : E(IDB_PHONE_LIST_PANEL, 0));
        const auto calls = texts.Calls();
        // Each row writes one text, a name or dashes, so five are due whatever the count. The
        // assert also keeps the loop below from indexing past a shorter list.
        ASSERT_EQ(calls.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            const RECT& item = g_rcPhoneListItems[static_cast<std::size_t>(i)];
            const RECT clip { item.left + 20, item.top + 1, item.right - 20, item.bottom - 1 };
            const bool name = i < c.count;
            const std::string label = std::to_string(i + 1) + ". "
                + (name ? platform::Utf16ToUtf8(audio.PhoneTexts[static_cast<std::size_t>(i)]) : "--------------");
            const auto& call = calls[static_cast<std::size_t>(i)];
            EXPECT_EQ(call.text, platform::Utf8ToUtf16(label));
            EXPECT_TRUE(IsText(&call,
                TextWant { { clip.left, clip.top }, clip, TA_LEFT, name ? 24 : 20, name ? 11 : 9, 700,
                    i == c.selected ? kSelected : kWhite }))
                << i;
        }
    }
}

TEST_F(VelkaGUIScreensPhone, EntryNameButtonsAndMarks)
{
    struct Case {
        int listItem;
        const char16_t* name; // null: none
        int menuItem;
        int value;
        int mark; // -1 none
    };
    // A name needs the exact value 16 * (n + 1) + 5: 53 gives n = 2, Gamma, while 20 and 86, one
    // off from 21 and 85, write no text. The mark depends on PhoneValue alone: 0 and 3 tick box 0,
    // 7 box 1, 15 box 2, and 1 or 255 none.
    const Case cases[] = {
        { 20, nullptr, 21, 0, 0 },
        { 21, u"Alpha", 37, 3, 0 },
        { 53, u"Gamma", 53, 7, 1 },
        { 85, u"Echo", 69, 15, 2 },
        { 86, nullptr, 85, 1, -1 },
        { 255, nullptr, 0, 255, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listItem);
        audio.PhoneListItem = c.listItem;
        audio.MenuItem = c.menuItem;
        audio.PhoneValue = c.value;
        platform::gfx::TextRecorder texts;
        Page(124);
        const auto calls = texts.Calls();
        if (c.name) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].text, c.name);
            EXPECT_TRUE(IsText(&calls[0], TextWant { { 408, 221 }, g_rcPhoneEntryName, TA_CENTER, 22, 10, 700 }));
        } else {
            EXPECT_TRUE(calls.empty());
        }
        // 21 gives 0 and 69 gives 3, the Return button. 85 gives 4 and 0 gives -1, which match no
        // k, so all four places must show the panel.
        const int item = c.menuItem / 16 - 1;
        for (int k = 0; k < 4; ++k) {
            E want { IDB_PHONE_ENTRY_PANEL, 0 };
            if (k == item && k < 3)
                want = E(IDB_PHONE_ENTRY_BUTTONS, k);
            else if (k == item)
                want = E(IDB_DEFAULT_RETURN, 1);
            EXPECT_EQ(Element(g_rcPhoneEntryButtons[static_cast<std::size_t>(k)], 60, 4), want) << k;
        }
        for (int m = 0; m < 3; ++m) {
            const RECT& box = g_rcPhoneEntryMarks[static_cast<std::size_t>(m)];
            if (m == c.mark) {
                EXPECT_TRUE(Shows(box, IDB_CHECK_MARK)) << m; // keyed on a colour the art lacks
            } else {
                EXPECT_NE(Element(box).first, IDB_CHECK_MARK) << m;
            }
        }
    }
}

TEST_F(VelkaGUIScreensPhone, CallLines)
{
    audio.PhoneText = u"010-1234-5678";
    const TextWant first { { 405, 161 }, g_rcCallLines[0], TA_CENTER, 28, 14, 400 };
    const TextWant second { { 405, 191 }, g_rcCallLines[1], TA_CENTER, 28, 14, 400 };
    // Only a count of exactly 1 brings the second line, PhoneTexts[0]; with 2 or 0 just the number
    // is written.
    for (int count : { 1, 2, 0 }) {
        SCOPED_TRACE(count);
        audio.PhoneTextCount = count;
        platform::gfx::TextRecorder texts;
        Page(100);
        const auto calls = texts.Calls();
        ASSERT_EQ(calls.size(), count == 1 ? 2u : 1u);
        EXPECT_EQ(calls[0].text, u"010-1234-5678");
        EXPECT_TRUE(IsText(&calls[0], first));
        if (count == 1) {
            EXPECT_EQ(calls[1].text, u"Alpha");
            EXPECT_TRUE(IsText(&calls[1], second));
        }
    }
}

TEST_F(VelkaGUIScreensPhone, RegistrationAndMessage)
{
    audio.PhoneTexts[0] = u"0000";
    audio.PhoneText = u"등록 완료";
    const TextWant message { { 405, 181 }, g_rcPhoneMessageLine, TA_CENTER, 28, 14, 400 };
    {
        platform::gfx::TextRecorder texts;
        Page(120);
        const auto calls = texts.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, u"0000");
        EXPECT_TRUE(IsText(&calls[0], TextWant { { 352, 185 }, g_rcPhonePIN, TA_LEFT, 38, 18, 400 }));
        EXPECT_EQ(Element(g_rcPhoneRegPanel), E(IDB_PHONE_REG_PANEL, 0));
    }
    // From here on mode 120 shows PhoneText instead of the PIN and its panel, so the PIN block has
    // to come first. Selecting mode 120 again does not drop the message.
    draw.SetPhoneMessage();
    for (int mode : { 120, 92 }) {
        SCOPED_TRACE(mode);
        platform::gfx::TextRecorder texts;
        Page(mode);
        const auto calls = texts.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, u"등록 완료");
        EXPECT_TRUE(IsText(&calls[0], message));
        EXPECT_EQ(Element(g_rcPhoneRegPanel), E(0, 0)); // no panel
    }
}

TEST_F(VelkaGUIScreensPhone, PrivateCallKeepsItsText)
{
    audio.PhoneText = u"010-1234-5678";
    audio.PhoneTextCount = 0;
    {
        platform::gfx::TextRecorder texts;
        Page(116);
        EXPECT_EQ(Texts(texts.Calls()), std::vector<std::u16string> { u"비밀 통화" });
    }
    // Showing mode 116 writes its fixed text into the record, so the number set above is gone and
    // mode 100 shows the same words.
    EXPECT_EQ(audio.PhoneText, u"비밀 통화");
    {
        // Until the next phone status replaces it.
        platform::gfx::TextRecorder texts;
        Page(100);
        EXPECT_EQ(Texts(texts.Calls()), std::vector<std::u16string> { u"비밀 통화" });
    }
    audio.PhoneText = u"Hello";
    platform::gfx::TextRecorder texts;
    Page(100);
    EXPECT_EQ(Texts(texts.Calls()), std::vector<std::u16string> { u"Hello" });
}

}
