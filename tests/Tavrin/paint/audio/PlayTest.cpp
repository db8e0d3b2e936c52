// The play screens, the AUX and the Bluetooth-audio screen, each called
// alone on a copy of the background: one table over the family.
#include "tests/Tavrin/paint/audio/AudioFixture.h"

#include <functional>

using namespace velka::test;

namespace {

using AudioScreenPlayTest = AudioFixture;

using Painter = void (CDrawMain::*)(CDC*);

// Negative, so it cannot collide with the default pictures 0 to 3, and different from -2, which
// expects no frame at all.
constexpr int kReceived = -1; // the received picture, not a default one

// One row of the table: `set` prepares the records, `painter` draws, and the members after `mode`
// and `set` say what each place must show. A place expected to stay empty is compared with the
// background, so a painter that draws too much fails as well.
struct PlayCase {
    const char* name;
    Painter painter;
    int mode;
    // Takes the CDrawMain because some rows also deliver a picture through it; the others ignore
    // the argument and write only to global records.
    std::function<void(CDrawMain&)> set;
    // Checked before `counter`: a value of 0 or more wins. Rows that expect a counter put -2 here,
    // which works because any negative value falls through to the counter check.
    int number; // -1: the number places stay empty
    int counter[2]; // {-1, -1}: no counter
    int stateSprite; // -1: the state place stays empty
    int modeId; // 390 scan, 368 play mode, 0 empty
    // Counts the 23-pixel rows of the sheet. For sheet 368 it is the play mode less one: play mode
    // 4 expects frame 3, at y 69.
    int modeFrame;
    int picture; // kReceived, 0..3 a default, -2 none (no frame)
    std::vector<std::u16string> texts;
    bool voice;
};

// Pixels of the received picture: all 0, black.
void ReceiveBlackPicture(CDrawMain& draw, DWORD tick, int kind)
{
    // Static storage keeps the pointer valid after this function returns, and the empty braces
    // make every pixel zero.
    static const std::array<BYTE, kPicturePixels> black {};
    draw.RenderPicture(black.data(), tick, kind);
}

// What `a` and `b` mean depends on the source: the CD and MP3 CD rows expect NumberA as the track,
// the USB rows expect NumberB, and the iPod and My Music rows expect NumberB/NumberA.
void SetPlay(AudioPlayInfo& record, int state, int playMode, int value, int a, int b)
{
    platform::CopyText(&record.PlayTime, u"0:03:07");
    record.PlayState = state;
    record.PlayMode = playMode;
    record.PlayValue = value;
    record.NumberA = a;
    record.NumberB = b;
}

// Building the table changes no record. The setters are only stored here, and Family runs each one
// after its own reset, so a row does not depend on the rows before it.
std::vector<PlayCase> Cases()
{
    // Captures nothing and is itself captured by copy in the rows, because the setters run after
    // Cases() has returned; a capture by reference would dangle.
    auto slotCAN = [](int index, std::vector<std::u16string> texts) {
        CK7CANStringData& slot = g_K7CANStringHistory[static_cast<std::size_t>(index)];
        // The count follows the number of texts, and the painters decide by it how far they draw.
        // A row can therefore test a short slot just by passing fewer texts.
        slot.m_nCount = static_cast<int>(texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i)
            platform::CopyText(&slot.m_szTexts[i], texts[i]);
    };
    // Play states map to sprites out of order: 2 gives sprite 0, 1 gives 1 and 3 gives 2. State 6
    // is scanning and leaves the state place empty, whatever the source.
    return {
        { "CD track row, no song rows", &CDrawMain::DrawCDPlay, 4,
            [](CDrawMain&) { SetPlay(g_AudioMediaPlayInfo, 2, 1, 0, 7, 40); }, -1, { -1, -1 }, 0, 368, 0, 3,
            { u"트랙 07" }, true },
        { "CD 2nd with two texts stops", &CDrawMain::DrawCDPlay, 7,
            [slotCAN](CDrawMain&) {
                // With two texts the track row is already drawn when the painter stops, so "트랙 05"
                // is expected but no percentage, song rows or voice icon.
                SetPlay(g_AudioMediaPlayInfo, 1, 0, 0, 5, 20);
                slotCAN(6, { u"Artist", u"Album" });
            },
            -1, { -1, -1 }, 1, 0, 0, 3, { u"트랙 05" }, false },
        { "CD 2nd with three texts", &CDrawMain::DrawCDPlay, 7,
            [slotCAN](CDrawMain&) {
                // The third text lets the painter go on to the progress, the song rows and the
                // voice icon. "Album" is in the slot but is not drawn. Track 123 keeps its three
                // digits, since %02d sets only a minimum width. PlayValue is 0 here, so the 60%
                // does not come from it.
                SetPlay(g_AudioMediaPlayInfo, 3, 0, 0, 123, 20);
                slotCAN(6, { u"Artist", u"Album", u"Title" });
            },
            -1, { -1, -1 }, 2, 0, 0, 3, { u"트랙 123", u"60%", u"Artist", u"Title" }, true },
        { "MP3 CD scanning, play mode 0", &CDrawMain::DrawMP3CDPlay, 8,
            [slotCAN](CDrawMain&) {
                // While scanning with play mode 0, the play mode place shows the scan sheet 390.
                // The next row changes the play mode to 2, and sheet 368 wins although the state
                // is still 6. Both expect frame 1, so only the sheet tells them apart.
                SetPlay(g_AudioMediaPlayInfo, 6, 0, 0, 12, 0);
                slotCAN(2, { u"Folder", u"Song" });
            },
            12, { -1, -1 }, -1, 390, 1, 3, { u"Folder", u"Song" }, true },
        { "MP3 CD scanning, play mode 2", &CDrawMain::DrawMP3CDPlay, 8,
            [](CDrawMain&) { SetPlay(g_AudioMediaPlayInfo, 6, 2, 0, 12, 0); }, 12, { -1, -1 }, -1, 368, 1, 3, {},
            false },
        { "MP3 CD picture of kind 9", &CDrawMain::DrawMP3CDPlay, 8,
            [](CDrawMain& draw) {
                SetPlay(g_AudioMediaPlayInfo, 2, 0, 0, 1, 10);
                // The picture's tick has to be greater than the tick of slot 29. Here 51 beats 50
                // and the picture is shown; in the next row 50 against 50 is not newer, and
                // default 3 takes its place. Kind 9 is accepted although the mode is 8.
                g_K7422StringHistory[29].m_nTick = 50;
                ReceiveBlackPicture(draw, 51, 9);
            },
            1, { -1, -1 }, 0, 0, 0, kReceived, {}, false },
        { "MP3 CD picture not newer than its slot", &CDrawMain::DrawMP3CDPlay, 8,
            [](CDrawMain& draw) {
                SetPlay(g_AudioMediaPlayInfo, 2, 0, 0, 1, 10);
                g_K7422StringHistory[29].m_nTick = 50;
                ReceiveBlackPicture(draw, 50, 9);
            },
            1, { -1, -1 }, 0, 0, 0, 3, {}, false },
        { "MP3 CD picture of another source", &CDrawMain::DrawMP3CDPlay, 11,
            [slotCAN](CDrawMain& draw) {
                SetPlay(g_AudioMediaPlayInfo, 2, 0, 0, 1, 10);
                // Kind 16 belongs to the USB rows, so the disc screen falls back to default 3 even
                // though a picture is there.
                ReceiveBlackPicture(draw, 5, 16);
                slotCAN(7, { u"Album", u"Artist", u"Title" });
            },
            1, { -1, -1 }, 0, 0, 0, 3, { u"Album", u"Artist", u"Title" }, true },
        { "USB progress 0 hides the picture", &CDrawMain::DrawUSBPlay, 16,
            [](CDrawMain& draw) {
                // PlayValue 0 hides a picture that would otherwise fit, and default 1 appears. The
                // next row sets PlayValue to 1 and gets the received picture, there of kind 20.
                SetPlay(g_AudioUSBPlayInfo, 2, 0, 0, 0, 33);
                ReceiveBlackPicture(draw, 5, 16);
            },
            33, { -1, -1 }, 0, 0, 0, 1, {}, false },
        { "USB with progress shows it", &CDrawMain::DrawUSBPlay, 16,
            [slotCAN](CDrawMain& draw) {
                SetPlay(g_AudioUSBPlayInfo, 2, 4, 1, 0, 33);
                ReceiveBlackPicture(draw, 5, 20);
                slotCAN(3, { u"Folder", u"Song" });
            },
            33, { -1, -1 }, 0, 368, 3, kReceived, { u"Folder", u"Song" }, true },
        { "USB 2nd with two texts stops", &CDrawMain::DrawUSBPlay, 19,
            [slotCAN](CDrawMain&) {
                // In this mode two texts are too few: number, state and default picture are drawn,
                // but neither of the texts nor the voice icon. The row above draws its two texts
                // in mode 16.
                SetPlay(g_AudioUSBPlayInfo, 2, 0, 0, 0, 4);
                slotCAN(8, { u"Album", u"Artist" });
            },
            4, { -1, -1 }, 0, 0, 0, 1, {}, false },
        { "iPod scanning keeps the state place empty", &CDrawMain::DrawIPODPlay, 27,
            [slotCAN](CDrawMain& draw) {
                // Unlike My Music, the iPod shows no scan icon in state 6, so both icon places
                // stay empty. Its picture appears although PlayValue is 0, which would hide it on
                // the USB screen.
                SetPlay(g_AudioIPODPlayInfo, 6, 0, 0, 345, 12);
                ReceiveBlackPicture(draw, 5, 28);
                slotCAN(9, { u"Album", u"Artist", u"Title" });
            },
            -2, { 12, 345 }, -1, 0, 0, kReceived, { u"Album", u"Artist", u"Title" }, true },
        { "iPod default picture", &CDrawMain::DrawIPODPlay, 27,
            [](CDrawMain&) { SetPlay(g_AudioIPODPlayInfo, 1, 5, 50, 9, 2); }, -2, { 2, 9 }, 1, 368, 4, 0, {}, false },
        { "My Music with one text draws nothing", &CDrawMain::DrawMyMusicPlay, 23,
            [slotCAN](CDrawMain&) {
                // My Music checks its slot before it draws anything: with one text even the
                // counter and the picture frame are left out, although the record is filled.
                SetPlay(g_AudioMyMusicPlayInfo, 2, 1, 10, 9, 2);
                slotCAN(5, { u"Artist" });
            },
            -1, { -1, -1 }, -1, 0, 0, -2, {}, false },
        { "My Music", &CDrawMain::DrawMyMusicPlay, 23,
            [slotCAN](CDrawMain&) {
                SetPlay(g_AudioMyMusicPlayInfo, 6, 0, 10, 9, 2);
                slotCAN(5, { u"Artist", u"Title" });
            },
            -2, { 2, 9 }, -1, 390, 1, 2, { u"Artist", u"Title" }, true },
        { "CD painter in another mode", &CDrawMain::DrawCDPlay, 8,
            [](CDrawMain&) { SetPlay(g_AudioMediaPlayInfo, 2, 1, 10, 9, 2); }, -1, { -1, -1 }, -1, 0, 0, -2, {},
            false },
        { "USB painter in a list mode", &CDrawMain::DrawUSBPlay, 17,
            [](CDrawMain&) { SetPlay(g_AudioUSBPlayInfo, 2, 1, 10, 9, 2); }, -1, { -1, -1 }, -1, 0, 0, -2, {}, false },
    };
}

TEST_F(AudioScreenPlayTest, Family)
{
    for (const PlayCase& c : Cases()) {
        // Records, string slots and picture are global or kept in `draw`, so all of them are reset
        // before each row. Otherwise a text or picture from one row could satisfy or spoil the
        // next.
        ResetRecords();
        g_StringDataStore.Clear();
        g_StringDataStore.Init();
        // Replaces the last received picture with one of tick 0 and kind 0, so that rows without a
        // delivery of their own get their default picture.
        draw.RenderPicture(std::array<BYTE, kPicturePixels> {}.data(), 0, 0);
        g_AudioNormalInfo.AudioMode = c.mode;
        // Value 3 must select the sprite at y 56, not the first one in the sheet, so a painter
        // that ignores the value fails. Rows with `voice` false expect the place to stay empty in
        // spite of it.
        g_AudioDiscInfo.VoiceRecognition = 3;
        c.set(draw);
        Fresh();
        // Has to exist before the painter runs in order to catch its texts. Declared inside the
        // loop, it starts empty for each row.
        platform::gfx::TextRecorder texts;
        (draw.*c.painter)(dc());

        EXPECT_EQ(Texts(texts.Calls()), c.texts) << c.name;
        // A lone number uses the last four of the nine counter places, 5 to 8. Number 12 becomes
        // "0012", and its final 2 is the glyph at x 18 of sheet 342.
        if (c.number >= 0) {
            const std::u16string digits = platform::FormatText(u"%04d", c.number);
            for (std::size_t i = 0; i < 4; ++i)
                EXPECT_TRUE(ShowsSprite(g_rcTrackCounterDigits[5 + i], 342, { 9 * (digits[i] - u'0'), 0 })) << c.name;
        } else if (c.counter[0] >= 0) {
            // Four digits, a slash and four digits fill all nine places. Numbers 12 and 345 give
            // "0012/0345"; the slash at index 4 is glyph 10, at x 90.
            const std::u16string digits = platform::FormatText(u"%04d/%04d", c.counter[0], c.counter[1]);
            for (std::size_t i = 0; i < 9; ++i)
                EXPECT_TRUE(ShowsSprite(g_rcTrackCounterDigits[i], 342, { 9 * (i == 4 ? 10 : digits[i] - u'0'), 0 }))
                    << c.name << " " << i;
        } else {
            EXPECT_TRUE(ShowsBackground(g_rcTrackCounter)) << c.name;
        }
        if (c.stateSprite >= 0) {
            EXPECT_TRUE(Shows(g_rcPlayStateIcon, 366, { 27 * c.stateSprite, 0 })) << c.name;
        } else {
            EXPECT_TRUE(ShowsBackground(g_rcPlayStateIcon)) << c.name;
        }
        if (c.modeId != 0) {
            EXPECT_TRUE(Shows(g_rcPlayModeIcon, c.modeId, { 0, 23 * c.modeFrame })) << c.name;
        } else {
            EXPECT_TRUE(ShowsBackground(g_rcPlayModeIcon)) << c.name;
        }
        if (c.picture == -2) {
            EXPECT_TRUE(ShowsBackground(g_rcPictureFrame)) << c.name;
        } else {
            // Two rows of the frame are enough to prove it was drawn, since the picture itself is
            // checked separately below.
            EXPECT_TRUE(Shows(MakeRect(163, 191, 106, 2), 434)) << c.name;
            if (c.picture == kReceived) {
                // A single pixel inside the picture tells the black one from a default. The mask
                // drops the top byte, which holds no colour.
                EXPECT_EQ(platform::gfx::SurfaceOfDC(dc()->GetSafeHdc())->At(200, 240) & 0xFFFFFF, 0u) << c.name;
            } else {
                EXPECT_TRUE(Shows(g_rcPicture, 435, { 100 * c.picture, 0 })) << c.name;
            }
        }
        if (c.voice) {
            EXPECT_TRUE(ShowsSprite(g_rcVoiceRecognition, 440, { 0, 56 })) << c.name;
        } else {
            EXPECT_TRUE(ShowsBackground(g_rcVoiceRecognition)) << c.name;
        }
    }
}

// Track number in the CD row: the album row's disc icon and "트랙 %02d".
TEST_F(AudioScreenPlayTest, CDTrackRow)
{
    g_AudioNormalInfo.AudioMode = 4;
    g_AudioMediaPlayInfo.NumberA = 7;
    g_AudioMediaPlayInfo.NumberB = 20;
    g_AudioMediaPlayInfo.PlayState = 3;
    Fresh();
    platform::gfx::TextRecorder texts;
    draw.DrawCDPlay(dc());
    EXPECT_TRUE(Shows(g_rcTrackTextRows[0], 298, { 0, 20 }));
    const auto calls = texts.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(IsText(calls[0], u"트랙 07", 20, { 310, 198 }, g_rcTrackTextRows[1], TA_LEFT, RGB(255, 255, 255)));
    EXPECT_EQ(calls[1].text, u"60%"); // the disc's progress is its +32 field
    EXPECT_TRUE(Shows(MakeRect(331, 336, 133, 10), 367, { 0, 10 }));
}

TEST_F(AudioScreenPlayTest, AuxAndBluetoothAudio)
{
    constexpr COLORREF kHint = 0x00EDE9E5;
    g_AudioDiscInfo.VoiceRecognition = 1;
    Fresh();
    {
        platform::gfx::TextRecorder texts;
        draw.DrawAuxScreen(dc());
        EXPECT_TRUE(Shows(g_rcDeviceAnimation, 301, { 136, 0 }));
        ASSERT_EQ(texts.Calls().size(), 1u);
        EXPECT_TRUE(IsText(
            texts.Calls()[0], u"외부기기가 연결되었습니다.", 20, { 400, 343 }, g_rcLoadingText, TA_CENTER, kHint));
        EXPECT_TRUE(ShowsSprite(g_rcVoiceRecognition, 440));
    }
    // The slot holds "My Phone" in both rounds, but with count 0 the name must not appear, so the
    // painter has to go by the count and not by the text it finds. The voice icon is missing then
    // too.
    for (int count : { 0, 1 }) {
        SetSlot422(24, count, { u"My Phone" });
        Fresh();
        platform::gfx::TextRecorder texts;
        draw.DrawBTAudioScreen(dc());
        EXPECT_TRUE(Shows(g_rcDeviceAnimation, 301));
        // The hint is written before the phone name, so it is call 0 in both rounds and the name,
        // if drawn, is call 1.
        const auto calls = texts.Calls();
        ASSERT_EQ(calls.size(), 1u + count);
        EXPECT_TRUE(IsText(calls[0], u"튠 노브를 누르면 재생/정지 됩니다.", 20, { 400, 343 }, g_rcDeviceTextLines[1],
            TA_CENTER, kHint));
        if (count == 0) {
            EXPECT_TRUE(ShowsBackground(g_rcVoiceRecognition));
            continue;
        }
        EXPECT_TRUE(IsText(calls[1], u"My Phone", 20, { 400, 315 }, g_rcDeviceTextLines[0], TA_CENTER, 0x0000FFFC));
        EXPECT_TRUE(ShowsSprite(g_rcVoiceRecognition, 440));
    }
}

}

namespace {

// A play time filling its 8 units and song texts filling their 512 end
// there: no glyph or text reads past them.
TEST_F(AudioScreenPlayTest, TextsWithoutTerminators)
{
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_USB_PLAY;
    // All 8 units are filled, leaving no room for a terminating zero. Any read that looks for one
    // would run on into the fields behind it.
    for (auto& unit : g_AudioUSBPlayInfo.PlayTime)
        unit = u'8';
    g_AudioUSBPlayInfo.PlayState = 0x39393939; // what would follow the time, read as text
    CK7CANStringData& slot = g_K7CANStringHistory[3];
    // Two texts are what the USB screen draws in this mode, so both full slots are put to the
    // test.
    slot.m_nCount = 2;
    for (auto& text : slot.m_szTexts)
        for (auto& unit : text)
            unit = u'A';
    Fresh();
    platform::gfx::TextRecorder texts;
    draw.DrawUSBPlay(dc());
    for (std::size_t i = 0; i < 7; ++i) {
        // Places 1 and 4 are the colons of h:mm:ss and show glyph 10 although the text has an 8
        // there, so the separators come from the place and not from the text. The other places
        // show glyph 8, at x 96.
        const int glyph = i == 1 || i == 4 ? 10 : 8;
        EXPECT_TRUE(ShowsSprite(g_rcPlayTimeDigits[i], 343, { 12 * glyph, 0 })) << i;
    }
    const auto calls = texts.Calls();
    ASSERT_EQ(calls.size(), 2u);
    // The length is the real check: the next text in the slot is all A as well, so a read past the
    // end would return a longer string and not a different letter.
    EXPECT_EQ(calls[0].text, std::u16string(kTextSlotLength, u'A'));
    EXPECT_EQ(calls[1].text, std::u16string(kTextSlotLength, u'A'));
}

}
