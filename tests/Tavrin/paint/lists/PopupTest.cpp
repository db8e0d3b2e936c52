// Head-unit popups, dialog buttons and the microphone level.
#include "tests/Tavrin/paint/lists/PaintListsFixture.h"

#include <cstddef>
#include <cstring>

using namespace velka::test;

namespace {

using PopupTest = PaintListsFixture;

constexpr COLORREF kPopupText = RGB(229, 233, 237);
constexpr COLORREF kLevelText = RGB(253, 230, 235);
// DrawPopup recognises this popup by its first line. The text must match to the last character, as
// FullFieldsStopAtTheirEnd checks.
constexpr char16_t kMicrophonePopup[] = u"폰>마이크 음량 설정";

void SetLine(int line, std::u16string_view text) { platform::CopyText(&g_AudioNormalInfo.PopupLines[line], text); }

TEST_F(PopupTest, MicrophonePopupDrawsLevelPanelAndMenuButtonOnly)
{
    struct Case {
        int mode;
        int setupLevel;
        int phoneLevel;
        int level;
    };
    // In the setup menu the level is the setup record's, elsewhere the phone's.
    const Case cases[] = { { 0, 5, 3, 3 }, { 37, 1, 3, 3 }, { 39, 3, 5, 3 }, { 39, 1, 5, 1 }, { 39, 5, 1, 5 } };
    for (const Case& c : cases) {
        // Starts each case from a zeroed record, so nothing from the previous one stays set.
        g_AudioNormalInfo = AudioNormalInfo {};
        SetLine(0, kMicrophonePopup);
        g_AudioNormalInfo.AudioMode = c.mode;
        g_AudioNormalInfo.SetupB4 = c.setupLevel;
        // Buttons and line count would give an ordinary popup a button row and three lines. Here
        // neither may have an effect, which is why just two texts are expected: the title and the
        // level.
        g_AudioNormalInfo.PopupButtons = 5;
        g_AudioNormalInfo.PopupLineCount = 3;
        g_AudioBTInfo.PhoneNibble5 = c.phoneLevel;
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawPopup(dc());
        const auto calls = texts.Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].text, kMicrophonePopup);
        EXPECT_TRUE(IsText(
            calls[1], platform::FormatText(u"%d", c.level), 45, { 400, 205 }, g_rcLevelValue, TA_CENTER, kLevelText));
        EXPECT_TRUE(Shows(g_rcButtonBar, 334));
        EXPECT_TRUE(Shows(MakeRect(132, 136, 536, 8), 287)); // the plain panel, not the tall one
        EXPECT_TRUE(Shows(MakeRect(132, 170, 536, 35), 406));
        // The marks are 66 pixels apart and level 1 stands at x 266, so level 3 puts the knob at
        // 266 + 2 * 66 = 398.
        const LONG knobX = 266 + (c.level - 1) * 66;
        EXPECT_TRUE(ShowsSprite(MakeRect(knobX, 285, 5, 19), 421)) << c.level;
        // The bar itself where the knob is not.
        const LONG otherX = c.level == 1 ? 332 : 266;
        EXPECT_TRUE(Shows(MakeRect(otherX, 285, 5, 19), 407, { otherX - 202, 10 })) << c.level;
        // No icon, no dialog buttons.
        EXPECT_TRUE(ShowsBackground(MakeRect(132, 414, 536, 10)));
    }
}

TEST_F(PopupTest, MicrophoneLevelOutsideTheMarksShowsNoKnob)
{
    g_AudioNormalInfo.AudioMode = 39;
    // Levels 1 to 5 have a mark. Others still appear as a number, but the whole bar must show
    // without a knob. The smallest int is written as a difference because 2147483648 doesn't fit
    // an int literal.
    for (int level : { 0, 6, -1, 2147483647, -2147483647 - 1 }) {
        g_AudioNormalInfo.SetupB4 = level;
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawLevelBar(dc());
        const auto calls = texts.Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].text, platform::FormatText(u"%d", level));
        EXPECT_TRUE(Shows(g_rcLevelBar, 407)) << level;
    }
}

TEST_F(PopupTest, LinesByCount)
{
    struct Case {
        int count;
        int lines;
    };
    // The count is limited to 1 to 3: 0 and -7 still draw the first line, and 4 doesn't bring in
    // the fourth line stored below.
    const Case cases[] = { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 3 }, { -7, 1 }, { 2147483647, 3 } };
    SetLine(0, u"첫째");
    SetLine(1, u"둘째");
    SetLine(2, u"셋째");
    SetLine(3, u"넷째");
    const RECT* const places[] = { &g_rcPopupLine1, &g_rcPopupLine2, &g_rcPopupLine3 };
    const std::u16string words[] = { u"첫째", u"둘째", u"셋째" };
    for (const Case& c : cases) {
        g_AudioNormalInfo.PopupLineCount = c.count;
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawPopup(dc());
        const auto calls = texts.Calls();
        ASSERT_EQ(calls.size(), static_cast<std::size_t>(c.lines)) << c.count;
        for (int i = 0; i < c.lines; ++i)
            EXPECT_TRUE(IsText(calls[static_cast<std::size_t>(i)], words[i], 20, { 395, places[i]->top }, *places[i],
                TA_CENTER, kPopupText))
                << c.count;
        // An ordinary popup lies on sheet 369, unlike the microphone popup, which uses 287.
        EXPECT_TRUE(Shows(MakeRect(132, 136, 536, 20), 369));
    }
}

TEST_F(PopupTest, AppendFlagAddsTheDeviceName)
{
    SetLine(0, u"A");
    SetSlot422(24, 1, { u"B" });
    // The name from slot 24 is joined on just for the value 1; 2 is not taken as true. It follows
    // the line, giving AB, and stays in the same text call.
    for (int flag : { 1, 0, 2 }) {
        g_AudioNormalInfo.PopupNameFirst = flag;
        platform::gfx::TextRecorder texts;
        draw.DrawPopup(dc());
        ASSERT_EQ(texts.Calls().size(), 1u);
        EXPECT_EQ(texts.Calls()[0].text, flag == 1 ? u"AB" : u"A");
    }
}

// Texts are read up to their first zero or the end of their field.
TEST_F(PopupTest, FullFieldsStopAtTheirEnd)
{
    // Whole fields without a terminator (packed: written bytewise).
    const std::u16string full(kPopupLineLength, u'가');
    for (int line = 0; line < kPopupLineCount; ++line)
        std::memcpy(reinterpret_cast<char*>(&g_AudioNormalInfo) + offsetof(AudioNormalInfo, PopupLines)
                + line * kPopupLineLength * sizeof(char16_t),
            full.data(), full.size() * sizeof(char16_t));
    CK7422StringData& slot = g_K7422StringHistory[24];
    // Every text of the slot is filled, so a read past the end of the first one would pick up more
    // of the same letter and show as a longer text.
    for (auto& text : slot.m_szTexts)
        for (auto& unit : text)
            unit = u'나';
    g_AudioNormalInfo.PopupNameFirst = 1;
    g_AudioNormalInfo.PopupLineCount = 4;
    platform::gfx::TextRecorder texts;
    draw.DrawPopup(dc());
    const auto calls = texts.Calls();
    ASSERT_EQ(calls.size(), 3u);
    // The line gives its 256 units and the name its 512, so the joined text has 768 and isn't cut
    // to the length of either field. The second line gets no name.
    EXPECT_EQ(calls[0].text, std::u16string(256, u'가') + std::u16string(512, u'나'));
    EXPECT_EQ(calls[1].text, std::u16string(256, u'가'));
    // A line that only looks like the microphone popup up to its field's end.
    SetLine(0, kMicrophonePopup);
    // Index 10 is the last of the title's eleven characters. One difference there makes it an
    // ordinary popup again, with three line texts instead of the two of the level panel.
    g_AudioNormalInfo.PopupLines[0][10] = u'x';
    platform::gfx::TextRecorder more;
    draw.DrawPopup(dc());
    EXPECT_EQ(more.Calls().size(), 3u);
}

TEST_F(PopupTest, IconFrames)
{
    // Frames 0 to 2 exist, each 57 wide. The values on either side must leave the panel as it is,
    // and since 0 is a real frame, a zeroed record shows an icon.
    for (int frame = -1; frame <= 3; ++frame) {
        g_AudioNormalInfo.PopupIcon = frame;
        Fresh();
        draw.DrawPopup(dc());
        if (frame >= 0 && frame <= 2) {
            EXPECT_TRUE(Shows(g_rcPopupIcon, 379, { 57 * frame, 0 })) << frame; // a plain copy
        } else {
            EXPECT_TRUE(Shows(g_rcPopupIcon, 369, { 371 - 132, 158 - 136 })) << frame;
        }
    }
}

TEST_F(PopupTest, DialogButtonKinds)
{
    struct Case {
        int kind;
        int id; // 0: nothing
        RECT place;
    };
    // Kinds 2 and 5 are rows of two buttons, 6 is a row of three, and the other known kinds have
    // one button. Whole rows are compared with the plain sheets, which holds as long as no button
    // is selected.
    const Case cases[]
        = { { 0, 375, g_rcDialogButtonOne }, { 1, 373, g_rcDialogButtonOne }, { 2, 370, g_rcDialogButtonRow2 },
              { 3, 374, g_rcDialogButtonOne }, { 4, 372, g_rcDialogButtonOne }, { 5, 377, g_rcDialogButtonRow2 },
              { 6, 380, g_rcDialogButtonRow3 }, { 7, 376, g_rcDialogButtonOne }, { 8, 0, {} }, { -1, 0, {} } };
    for (const Case& c : cases) {
        Fresh();
        draw.DrawDialogButtons(dc(), c.kind);
        if (c.id) {
            EXPECT_TRUE(Shows(c.place, c.id)) << c.kind;
        } else {
            EXPECT_TRUE(ShowsBackground(MakeRect(132, 340, 536, 70))) << c.kind;
        }
    }
}

TEST_F(PopupTest, SelectedButtonWithFallback)
{
    struct Case {
        int kind;
        int selection;
        int second;
        int lit; // -1 none
    };
    // SoundField3 decides if it isn't 0; otherwise SoundField3Previous does. Both are one-based,
    // so { 5, 1, 2 } lights button 0 and ignores the second value. A first value beyond the row
    // doesn't fall back: { 6, 4, 1 } lights nothing.
    const Case cases[] = {
        { 5, 2, 0, 1 },
        { 5, 0, 1, 0 },
        { 5, 1, 2, 0 },
        { 6, 3, 0, 2 },
        { 2, 1, 0, 0 },
        // Both selections 0 (their defaults), or beyond the row: no highlight.
        { 2, 0, 0, -1 },
        { 5, 0, 0, -1 },
        { 6, 0, 0, -1 },
        { 5, 3, 0, -1 },
        { 6, 4, 1, -1 },
        { 5, 0, 3, -1 },
        { 6, -5, 0, -1 },
        { 5, 2147483647, 0, -1 },
        { 5, -2147483647 - 1, 0, -1 },
    };
    for (const Case& c : cases) {
        g_AudioNormalInfo.SoundField3 = c.selection;
        g_AudioNormalInfo.SoundField3Previous = c.second;
        Fresh();
        draw.DrawDialogButtons(dc(), c.kind);
        const int plain = c.kind == 2 ? 370 : c.kind == 5 ? 377 : 380;
        // For these three kinds the lit sheet follows the plain one directly: 371, 378 and 381.
        const int lit = plain + 1;
        const bool three = c.kind == 6;
        for (int i = 0; i < (three ? 3 : 2); ++i) {
            const RECT& button = three ? g_rcDialogButtons3[static_cast<std::size_t>(i)]
                                       : g_rcDialogButtons2[static_cast<std::size_t>(i)];
            // Buttons sit 170 apart in both sheets, so button 2 is read from x 340. The other
            // buttons of the row are compared too, which shows that they stay plain.
            EXPECT_TRUE(Shows(button, i == c.lit ? lit : plain, { 170 * i, 0 }))
                << c.kind << " " << c.selection << " " << c.second << " button " << i;
        }
    }
}

}
