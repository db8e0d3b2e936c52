// The audio bar: record state, screen and text histories -> title frame,
// panel clears and the texts in order (font height, weight, colour,
// rectangle, reference point, alignment) from the recording text sink.
#include "CECommonFiles/UI/DrawHelper.h"
#include "platform/Text.h"
#include "tests/Tavrin/paint/climate/PaintSupport.h"

#include <functional>

using namespace velka::test;

namespace {

// Paints the audio bar for a table of states and checks the title frame, the panel behind the
// texts and the ordered list of text calls. Small builders pair a string with its rectangle, font
// and alignment, and setters load the global records and text histories. The test walks the table:
// it resets the shared globals, stores the mode, runs the row's setter, chooses the screen, then
// paints with a text recorder in place. That order matters, because the rows share one drawing
// object and one set of globals, and a reset after the setter would wipe the row's state.
constexpr int kTitles = 455;
constexpr int kPanel = 452;
constexpr int kBarBackground = 451;
constexpr int kNoTitle = -1;

// One expected text call. The rectangle serves twice: the recorded clip must equal it, and the
// expected reference point is worked out from it and from align. The builders below fill the
// members by position, so the member order must match their braces.
struct Text {
    std::u16string text;
    RECT rect;
    int height;
    int weight;
    UINT align;
};

Text Message(std::u16string text) { return { std::move(text), g_rcAudioBarMessage, 20, 400, TA_CENTER }; }
Text Volume(std::u16string text) { return { std::move(text), g_rcAudioBarVoiceRecognition, 20, 400, TA_CENTER }; }
Text Mute(std::u16string text) { return { std::move(text), g_rcAudioBarMute, 18, 400, TA_RIGHT }; }
Text FileText(std::u16string text) { return { std::move(text), g_rcAudioBarFileText[3], 20, 400, TA_LEFT }; }
Text FileNumber(std::u16string text) { return { std::move(text), g_rcAudioBarFileNumber, 17, 400, TA_RIGHT }; }
Text Frequency(std::u16string text) { return { std::move(text), g_rcAudioBarFrequency, 21, 400, TA_CENTER }; }
// Weight is a parameter because the rows expect 900 for the preset of band 1 and 400 for bands 2
// and 3.
Text Preset(std::u16string text, int weight) { return { std::move(text), g_rcAudioBarPreset, 17, weight, TA_LEFT }; }
Text Track(std::u16string text) { return { std::move(text), g_rcAudioBarTrack, 20, 400, TA_LEFT }; }

// Members are filled by position. The set closure runs after the reset and after the mode has been
// stored, so it need only add what differs from the reset state.
struct BarCase {
    std::string name;
    int mode;
    int screen;
    std::function<void()> set; // more record or history state
    int title;
    // True expects the panel bitmap behind the texts, false the bar's own background; the popup
    // rows expect false even though they draw a message.
    bool cleared;
    std::vector<Text> texts;
};

// Fills one CAN history slot. The count is stored as given and isn't derived from the texts, so a
// row can claim fewer than it writes. Where a mode chooses between two slots, the tick says which
// is newer. The list must fit the slot's text array, since the index isn't checked here.
void SetCAN(std::size_t kind, int count, DWORD tick, std::initializer_list<std::u16string_view> texts)
{
    CK7CANStringData& slot = g_K7CANStringHistory[kind];
    slot.m_nCount = count;
    slot.m_nTick = tick;
    int i = 0;
    for (std::u16string_view text : texts)
        platform::CopyText(&slot.m_szTexts[i++], text);
}

// Counterpart of SetCAN without a tick: the list and outgoing-call rows fill a single slot and
// compare no ages.
void Set422(std::size_t screen, int count, std::initializer_list<std::u16string_view> texts)
{
    CK7422StringData& slot = g_K7422StringHistory[screen];
    slot.m_nCount = count;
    int i = 0;
    for (std::u16string_view text : texts)
        platform::CopyText(&slot.m_szTexts[i++], text);
}

// Builds a setter for the radio rows. The lambda copies the string_view, not the characters behind
// it, so the argument must outlive the table; the rows pass literals, which do. A preset text is
// expected for presets 2, 3 and 6, but not for 0 or 7 or while scanning. Band 4 is expected to
// give neither title nor text.
std::function<void()> Radio(int band, int preset, int scan, std::u16string_view frequency, int mute = 0)
{
    return [=] {
        g_AudioRadioInfo.RadioBand = band;
        g_AudioRadioInfo.RadioPreset = preset;
        g_AudioRadioInfo.RadioScanMode = scan;
        platform::CopyText(&g_AudioRadioInfo.RadioTexts[0], frequency);
        g_AudioNormalInfo.Mute = mute;
    };
}

// Builds a setter that turns the volume overlay on through Indicator0 over a tuned radio, so on
// the source screen the frequency comes first and the volume second. Volumes 0 and -1 read MIN, 45
// and 46 read MAX, and numbers between have two digits: 9 gives "VOLUME 09". Voice values 1 to 3
// add a message after the volume; 0 and 4 add none.
std::function<void()> VolumeOverlay(int volume, int voice = 0)
{
    return [=] {
        g_AudioRadioInfo.RadioBand = 2;
        platform::CopyText(&g_AudioRadioInfo.RadioTexts[0], u"97.3");
        g_AudioNormalInfo.Indicator0 = 1;
        g_AudioNormalInfo.Volume = volume;
        g_AudioDiscInfo.VoiceRecognition = voice;
    };
}

std::vector<BarCase> BarCases()
{
    std::vector<BarCase> cases {
        { "off, whatever the overlays", 0, SCREEN_SOURCE,
            [] {
                // Popup, volume and voice states are on together here, and mode 0 must still win
                // over them.
                g_AudioNormalInfo.PopupActive = 1;
                g_AudioNormalInfo.Indicator0 = 1;
                g_AudioDiscInfo.VoiceRecognition = 2;
            },
            kNoTitle, false, { Message(u"AUDIO OFF") } },
        { "FM1 on preset 3", 1, SCREEN_SOURCE, Radio(2, 3, 0, u"97.3"), 4, true,
            { Frequency(u"97.3"), Preset(u"P3", 400) } },
        { "FM2 list", 3, SCREEN_SOURCE, Radio(3, 6, 0, u"101.1"), 5, true,
            { Frequency(u"101.1"), Preset(u"P6", 400) } },
        { "AM on preset 2, muted", 2, SCREEN_SOURCE, Radio(1, 2, 0, u"1170", 1), 3, true,
            { Frequency(u"1170"), Preset(u"P2", 900), Mute(u"[MUTE]") } },
        { "FM scanning", 1, SCREEN_SOURCE, Radio(2, 3, 1, u"88.1"), 4, true, { Frequency(u"88.1") } },
        { "preset 7", 1, SCREEN_SOURCE, Radio(2, 7, 0, u"88.1"), 4, true, { Frequency(u"88.1") } },
        { "preset 0", 1, SCREEN_SOURCE, Radio(2, 0, 0, u"88.1"), 4, true, { Frequency(u"88.1") } },
        { "band 4", 1, SCREEN_SOURCE, Radio(4, 1, 0, u"88.1"), kNoTitle, true, {} },
        { "frequency fills its field", 1, SCREEN_SOURCE,
            [] {
                g_AudioRadioInfo.RadioBand = 2;
                // Filling the field leaves no terminator, and the X that opens the next field
                // would show up as a seventeenth character if the read ran on. The expected string
                // has 16 units.
                for (auto& unit : g_AudioRadioInfo.RadioTexts[0])
                    unit = u'8';
                g_AudioRadioInfo.RadioTexts[1][0] = u'X';
            },
            4, true, { Frequency(std::u16string(16, u'8')) } },
        { "CD track", 4, SCREEN_SOURCE,
            [] {
                g_AudioMediaPlayInfo.NumberA = 5;
                platform::CopyText(&g_AudioMediaPlayInfo.PlayTime, u"1:23:45");
            },
            0, true, { Track(u"트랙 05"), Mute(u"1:23:45") } },
        { "CD muted", 7, SCREEN_SOURCE,
            [] {
                g_AudioMediaPlayInfo.NumberA = 12;
                g_AudioNormalInfo.Mute = 1;
            },
            0, true, { Track(u"트랙 12"), Mute(u"[MUTE]") } },
        { "USB file with number and time", 16, SCREEN_SOURCE,
            [] {
                // Count 2 makes the second text the file name. The number comes from NumberB
                // padded to four digits, 12 becoming 0012; the 99 in NumberA would show up if the
                // wrong field were read.
                SetCAN(3, 2, 10, { u"folder", u"Song.mp3" });
                g_AudioUSBPlayInfo.NumberB = 12;
                g_AudioUSBPlayInfo.NumberA = 99;
                platform::CopyText(&g_AudioUSBPlayInfo.PlayTime, u"0:01:02");
            },
            6, true, { FileText(u"Song.mp3"), FileNumber(u"0012"), Mute(u"0:01:02") } },
        { "CD file with one text only", 8, SCREEN_SOURCE,
            [] {
                // The file name is the second text, and count 1 says there is none, so "stale"
                // must stay hidden while number and time are still drawn.
                SetCAN(2, 1, 10, { u"only", u"stale" });
                g_AudioMediaPlayInfo.NumberA = 3;
            },
            0, true, { FileNumber(u"0003"), Mute(u"0:00:00") } },
        { "CD file 2 needs three texts", 11, SCREEN_SOURCE,
            [] {
                SetCAN(7, 3, 10, { u"a", u"b", u"c" });
            },
            0, true, { FileText(u"c"), Mute(u"0:00:00") } },
        { "equal ticks take slot 7 (mode 10)", 10, SCREEN_SOURCE,
            [] {
                // With both ticks at 50 neither slot is newer, and the tie goes to slot 7. Slot 2
                // keeps the name as its second text and slot 7 as its third, so the index has to
                // follow the chosen slot.
                SetCAN(2, 2, 50, { u"a", u"from 2" });
                SetCAN(7, 3, 50, { u"a", u"b", u"from 7" });
            },
            0, true, { FileText(u"from 7"), Mute(u"0:00:00") } },
        { "equal ticks take slot 7 (mode 12)", 12, SCREEN_SOURCE,
            [] {
                SetCAN(2, 2, 50, { u"a", u"from 2" });
                SetCAN(7, 3, 50, { u"a", u"b", u"from 7" });
            },
            0, true, { FileText(u"from 7"), Mute(u"0:00:00") } },
        { "newer slot 2 (mode 12)", 12, SCREEN_SOURCE,
            [] {
                SetCAN(2, 2, 51, { u"a", u"from 2" });
                SetCAN(7, 3, 50, { u"a", u"b", u"from 7" });
            },
            0, true, { FileText(u"from 2"), Mute(u"0:00:00") } },
        { "USB info: newer slot 8", 18, SCREEN_SOURCE,
            [] {
                SetCAN(3, 2, 5, { u"a", u"from 3" });
                SetCAN(8, 3, 6, { u"a", u"b", u"from 8" });
            },
            6, true, { FileText(u"from 8"), Mute(u"0:00:00") } },
        { "iPod play", 27, SCREEN_SOURCE,
            [] {
                SetCAN(9, 3, 1, { u"a", u"b", u"tune" });
                g_AudioIPODPlayInfo.NumberB = 7;
            },
            1, true, { FileText(u"tune"), FileNumber(u"0007"), Mute(u"0:00:00") } },
        { "My Music info", 26, SCREEN_SOURCE,
            [] {
                SetCAN(5, 2, 1, { u"a", u"mine" });
            },
            11, true, { FileText(u"mine"), Mute(u"0:00:00") } },
        { "CD file list", 9, SCREEN_SOURCE,
            [] {
                Set422(7, 3, { u"one", u"two", u"three" });
                // A zero-based index into the list, so 2 picks "three". The list rows expect no
                // play time.
                g_AudioNormalInfo.SoundField2 = 2;
            },
            0, true, { FileText(u"three") } },
        { "USB list, muted", 17, SCREEN_SOURCE,
            [] {
                Set422(13, 2, { u"one", u"two" });
                g_AudioNormalInfo.SoundField2 = 1;
                g_AudioNormalInfo.Mute = 1;
            },
            6, true, { FileText(u"two"), Mute(u"[MUTE]") } },
        { "iPod list 2", 29, SCREEN_SOURCE,
            [] {
                Set422(23, 1, { u"pod" });
                g_AudioNormalInfo.SoundField2 = 0;
            },
            1, true, { FileText(u"pod") } },
        { "highlighted entry 5", 21, SCREEN_SOURCE,
            [] {
                Set422(17, 5, { u"0", u"1", u"2", u"3", u"4" });
                g_AudioNormalInfo.SoundField2 = 5;
            },
            6, true, {} },
        { "highlighted entry -1", 24, SCREEN_SOURCE,
            [] {
                Set422(19, 5, { u"0", u"1", u"2", u"3", u"4" });
                // A signed test against the count alone would let -1 through, so the lower bound
                // needs a row too.
                g_AudioNormalInfo.SoundField2 = -1;
            },
            11, true, {} },
        { "highlighted entry huge", 25, SCREEN_SOURCE, [] { g_AudioNormalInfo.SoundField2 = 0x7FFFFFFF; }, 11, true,
            {} },
        { "CD reading", 14, SCREEN_SOURCE, [] {}, 0, true, { Message(u"CD를 읽고 있습니다.") } },
        { "CD loading", 15, SCREEN_SOURCE, [] {}, 0, true, { Message(u"CD를 로딩중입니다.") } },
        { "USB reading", 22, SCREEN_SOURCE, [] {}, 6, true, { Message(u"USB를 읽고 있습니다.") } },
        { "iPod reading", 30, SCREEN_SOURCE, [] {}, 1, true, { Message(u"IPod을 읽고 있습니다.") } },
        { "AUX", 31, SCREEN_SOURCE, [] {}, 7, true, { Message(u"외부기기가 연결되었습니다.") } },
        { "phone menu on the source screen", 33, SCREEN_SOURCE, [] {}, 9, true, { Message(u"폰 메뉴") } },
        { "recent calls", 34, SCREEN_PHONE, [] {}, 9, true, { Message(u"최신통화목록") } },
        { "phone book", 36, SCREEN_PHONE, [] {}, 9, true, { Message(u"전화번호부") } },
        { "incoming call, empty slot", 37, SCREEN_PHONE, [] {}, 9, true, { Message(u"Received Call.. ") } },
        { "incoming call, one text", 37, SCREEN_PHONE,
            [] {
                SetCAN(14, 1, 1, { u"Mom", u"unused" });
            },
            9, true, { Message(u"Mom") } },
        { "incoming call, two texts", 37, SCREEN_PHONE,
            [] {
                // The first two texts are joined with a space, and the third is left out although
                // the count covers it.
                SetCAN(14, 3, 1, { u"Mom", u"010-1234", u"x" });
            },
            9, true, { Message(u"Mom 010-1234") } },
        { "incoming call, negative count", 37, SCREEN_PHONE, [] { SetCAN(14, -3, 1, { u"Mom" }); }, 9, true,
            { Message(u"Received Call.. ") } },
        { "outgoing call, empty slot", 38, SCREEN_PHONE, [] {}, 9, true, { Message(u"Sending Call.. ") } },
        { "outgoing call, two texts", 38, SCREEN_PHONE,
            [] {
                Set422(24, 2, { u"Office", u"02-555" });
            },
            9, true, { Message(u"Office 02-555") } },
        { "setup", 39, SCREEN_SETUP, [] {}, 8, true, { Message(u"셋업 메뉴가 실행 중입니다.") } },
        { "setup screen, another mode", 16, SCREEN_SETUP, [] {}, 6, true, {} },
        { "phone screen, another mode", 16, SCREEN_PHONE, [] {}, 6, true, {} },
        { "screen off with a source: bare panel", 16, SCREEN_OFF, [] {}, kNoTitle, false, {} },
        { "screen off with the volume overlay", 16, SCREEN_OFF, VolumeOverlay(20), kNoTitle, true,
            { Volume(u"VOLUME 20") } },
        { "popup on the setup screen", 39, SCREEN_SETUP,
            [] {
                // An active popup replaces the setup message and leaves the panel uncleared, but
                // the title of the mode stays. Its first two lines are joined with a space.
                g_AudioNormalInfo.PopupActive = 1;
                platform::CopyText(&g_AudioNormalInfo.PopupLines[0], u"Received Call..");
                platform::CopyText(&g_AudioNormalInfo.PopupLines[1], u"Mom");
            },
            8, false, { Message(u"Received Call.. Mom") } },
        { "popup lines fill their fields", 31, SCREEN_OFF,
            [] {
                g_AudioNormalInfo.PopupActive = 1;
                for (auto& unit : g_AudioNormalInfo.PopupLines[0])
                    unit = u'a';
                for (auto& unit : g_AudioNormalInfo.PopupLines[1])
                    unit = u'b';
                // Neither line above has a terminator, so both must stop at 256 units: 256, 1 for
                // the space and 256 make 513. The c would show up if the second line were read
                // past its end.
                g_AudioNormalInfo.PopupLines[2][0] = u'c';
            },
            7, false, { Message(std::u16string(256, u'a') + u" " + std::u16string(256, u'b')) } },
        { "volume 1", 1, SCREEN_SOURCE, VolumeOverlay(1), 4, true, { Frequency(u"97.3"), Volume(u"VOLUME 01") } },
        { "volume 44", 1, SCREEN_SOURCE, VolumeOverlay(44), 4, true, { Frequency(u"97.3"), Volume(u"VOLUME 44") } },
        { "volume 45", 1, SCREEN_SOURCE, VolumeOverlay(45), 4, true, { Frequency(u"97.3"), Volume(u"VOLUME MAX") } },
        { "volume 46", 1, SCREEN_SOURCE, VolumeOverlay(46), 4, true, { Frequency(u"97.3"), Volume(u"VOLUME MAX") } },
        { "volume 0", 1, SCREEN_SOURCE, VolumeOverlay(0), 4, true, { Frequency(u"97.3"), Volume(u"VOLUME MIN") } },
        { "volume -1", 1, SCREEN_SOURCE, VolumeOverlay(-1), 4, true, { Frequency(u"97.3"), Volume(u"VOLUME MIN") } },
        { "volume then voice 2", 1, SCREEN_SOURCE, VolumeOverlay(9, 2), 4, true,
            { Frequency(u"97.3"), Volume(u"VOLUME 09"), Message(u"분석중") } },
        { "voice 1", 1, SCREEN_SOURCE, VolumeOverlay(9, 1), 4, true,
            { Frequency(u"97.3"), Volume(u"VOLUME 09"), Message(u"인식중") } },
        { "voice 3", 1, SCREEN_SOURCE, VolumeOverlay(9, 3), 4, true,
            { Frequency(u"97.3"), Volume(u"VOLUME 09"), Message(u"안내중") } },
        { "voice 4 leaves a cleared panel", 1, SCREEN_SOURCE, VolumeOverlay(9, 4), 4, true,
            { Frequency(u"97.3"), Volume(u"VOLUME 09") } },
    };
    // Modes 16 to 22 must share title frame 6. The setup screen keeps them free of texts, so these
    // rows need no further state.
    for (int mode = 16; mode <= 22; ++mode)
        cases.push_back({ "USB title " + std::to_string(mode), mode, SCREEN_SETUP, [] {}, 6, true, {} });
    return cases;
}

using AudioBarTest = PaintFixture;

// The panel away from every text row (rows 0..12) tells a cleared panel from
// the bar's background.
bool PanelCleared(CDrawingMemoryBuffer& buffer)
{
    // The panel sheet is expected with its own corner at this rectangle, hence source point 0,0.
    // The background is laid out from the bar's left edge, so PanelBare looks for source point
    // 197,0 instead.
    return Shows(buffer, Placement { MakeRect(197, 0, 484, 13), kPanel, {}, true });
}

bool PanelBare(CDrawingMemoryBuffer& buffer)
{
    return Shows(buffer, Placement { MakeRect(197, 0, 484, 13), kBarBackground, POINT { 197, 0 }, true });
}

TEST_F(AudioBarTest, TitlesPanelsAndTexts)
{
    ASSERT_TRUE(InitDraw());
    draw.SetBarPosition(1);
    for (const BarCase& c : BarCases()) {
        ResetRecords();
        // The histories are globals that outlive a row. A slot left by an earlier row, say with
        // tick 50, could otherwise win over the one a later row fills.
        g_StringDataStore.Clear();
        g_StringDataStore.Init();
        g_AudioNormalInfo.AudioMode = c.mode;
        c.set();
        switch (c.screen) {
        case SCREEN_OFF:
            draw.ShowAudioBarOff();
            break;
        case SCREEN_SOURCE:
            draw.ShowAudioBarSource();
            break;
        case SCREEN_SETUP:
            draw.ShowAudioBarSetup();
            break;
        default:
            draw.ShowAudioBarPhone();
            break;
        }
        // A new recorder per row keeps out the texts of the previous one, and it has to exist
        // before the paint call it listens to.
        platform::gfx::TextRecorder recorder;
        ASSERT_TRUE(PaintType(DISPLAY_AUDIO_BAR)) << c.name;
        std::vector<platform::gfx::TextCall> calls;
        for (const auto& call : recorder.Calls())
            if (!call.text.empty())
                calls.push_back(call);
        // A mismatch has to stop the test here, because the loop below uses an index into calls
        // for c.texts as well.
        ASSERT_EQ(calls.size(), c.texts.size()) << c.name;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const auto& got = calls[i];
            const Text& want = c.texts[i];
            EXPECT_TRUE(got.text == want.text) << c.name << " text " << i;
            EXPECT_EQ(got.fontAsked.lfHeight, want.height) << c.name << " text " << i;
            EXPECT_EQ(got.fontAsked.lfWeight, want.weight) << c.name << " text " << i;
            EXPECT_EQ(got.textColour, kWhite) << c.name << " text " << i;
            // TA_LEFT is 0, TA_RIGHT 2 and TA_CENTER 6, so the mask of 6 keeps the horizontal part
            // and drops the vertical flags.
            EXPECT_EQ(got.align & (TA_CENTER | TA_RIGHT), want.align) << c.name << " text " << i;
            EXPECT_TRUE(got.hasClip && got.options == ETO_CLIPPED) << c.name << " text " << i;
            EXPECT_TRUE(got.clip.left == want.rect.left && got.clip.top == want.rect.top
                && got.clip.right == want.rect.right && got.clip.bottom == want.rect.bottom)
                << c.name << " text " << i;
            // The reference point follows the alignment: the middle for centred texts, the right
            // edge for right-aligned ones, otherwise the left edge. The halving is an integer
            // division, so a width of 101 adds 50.
            const LONG x = want.align == TA_CENTER ? want.rect.left + WidthOf(want.rect) / 2
                : want.align == TA_RIGHT           ? want.rect.right
                                                   : want.rect.left;
            EXPECT_EQ(got.point.x, x) << c.name << " text " << i;
            EXPECT_EQ(got.point.y, want.rect.top) << c.name << " text " << i;
        }
        if (c.title == kNoTitle)
            EXPECT_TRUE(Lacks(barWork, g_rcAudioBarTitle, kTitles)) << c.name;
        else
            EXPECT_TRUE(
                Shows(barWork, Placement { g_rcAudioBarTitle, kTitles, FrameAt(g_rcAudioBarTitle, c.title), false }))
                << c.name;
        EXPECT_TRUE(c.cleared ? PanelCleared(barWork) : PanelBare(barWork)) << c.name;
    }
}

}
