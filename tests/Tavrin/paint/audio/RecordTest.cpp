// Every screen of the source area in the states its painters tell apart,
// painted whole and clipped to each of its fields, kept as a digest of the
// work buffer and of the text calls in golden/source-screens-*.txt. The play
// screens, the source dispatcher and the list screens must keep every pixel
// and every text call. Regenerate (only when a screen is meant to change) with
//   VELKA_UPDATE_GOLDEN=1 ctest --test-dir <build> -R AudioScreenRecord
#include "tests/Tavrin/paint/audio/AudioFixture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace velka::test;

namespace {

// FNV-1a over whole values, 64 bits.
class Digest {
public:
    // One xor and one multiply per value, modulo 2^64, so the order of the calls counts: the same
    // values added in another order give, as a rule, another hash. A change in what is added, or
    // when, changes the golden digests built on it.
    void Add(std::uint64_t value)
    {
        m_nHash ^= value;
        m_nHash *= 0x100000001B3ull;
    }
    std::uint64_t Value() const { return m_nHash; }

private:
    std::uint64_t m_nHash { 0xCBF29CE484222325ull };
};

void AddRect(Digest& digest, const RECT& rect)
{
    // The cast sign-extends a negative coordinate: -1 goes in as 64 set bits and stays apart from
    // 4294967295.
    for (LONG v : { rect.left, rect.top, rect.right, rect.bottom })
        digest.Add(static_cast<std::uint64_t>(v));
}

std::uint64_t TextDigest(const std::vector<platform::gfx::TextCall>& calls)
{
    // The calls are folded in the order they were made, so two texts drawn the other way round
    // give another digest even when the pixels agree. With no calls the result is the start value
    // of the hash.
    Digest digest;
    for (const auto& call : calls) {
        // The length goes in before the units, so the border between a text and the fields after
        // it is part of the digest.
        digest.Add(call.text.size());
        for (char16_t unit : call.text)
            digest.Add(unit);
        digest.Add(static_cast<std::uint64_t>(call.point.x));
        digest.Add(static_cast<std::uint64_t>(call.point.y));
        digest.Add(call.options);
        digest.Add(call.hasClip);
        AddRect(digest, call.clip);
        digest.Add(call.align);
        digest.Add(static_cast<std::uint64_t>(call.bkMode));
        digest.Add(call.textColour);
        // Of the font only the height and the weight asked for count; a change in another font
        // field leaves this digest as it was.
        digest.Add(static_cast<std::uint64_t>(call.fontAsked.lfHeight));
        digest.Add(static_cast<std::uint64_t>(call.fontAsked.lfWeight));
    }
    return digest.Value();
}

// The regions a handler invalidates for one field of the source area, and
// one region the source area does not reach.
const std::vector<std::vector<RECT>>& FieldRegions()
{
    // Built at the first call and kept. No region may be empty, because RecordScreen takes front()
    // of each. The order is part of the clipped digest: moving or adding an entry changes that
    // value for all screens recorded with `clipped`.
    static const std::vector<std::vector<RECT>> regions {
        { g_rcPlayTimeDigits.begin(), g_rcPlayTimeDigits.end() }, { g_rcTrackCounter }, { g_rcPlayStateIcon },
        { g_rcProgressText, g_rcProgressBar }, { g_rcPicture }, { g_rcPlayModeIcon },
        { g_rcTrackTextRows.begin(), g_rcTrackTextRows.end() }, { g_rcVoiceRecognition }, { g_rcMuteIcon },
        { g_rcListHeader.begin(), g_rcListHeader.end() }, { g_rcListRowTexts.begin(), g_rcListRowTexts.end() },
        { g_rcListRowIcons.begin(), g_rcListRowIcons.end() }, { g_rcScrollBar },
        { MakeRect(0, 0, 20, 20), MakeRect(700, 400, 20, 20) }, // outside the source area
    };
    return regions;
}

// A test sets the global records, calls RecordScreen or RecordPainter once per case, and ends with
// Compare. Each case becomes one line in m_Lines, and its place in that list decides which golden
// line it is held against.
class AudioScreenRecordTest : public AudioFixture {
protected:
    struct Picture {
        std::uint64_t pixels;
        std::uint64_t texts;
        std::size_t calls;
    };

    // The text calls during `paint` and the work buffer after it, within
    // `area` (a clipped paint changes nothing outside its region).
    Picture Record(const std::function<void()>& paint, RECT area = MakeRect(0, 0, kFullWidth, kFullHeight))
    {
        // Has to exist before paint() runs, since it collects the calls made from then on. The
        // surface is read after the paint for the same reason: the digest is of the finished
        // buffer.
        platform::gfx::TextRecorder texts;
        paint();
        const auto surface = platform::gfx::SurfaceOfDC(dc()->GetSafeHdc());
        Digest pixels;
        // Right and bottom are exclusive. `area` must lie within the surface, as neither loop
        // checks it against the surface size.
        for (LONG y = area.top; y < area.bottom; ++y) {
            const platform::gfx::Pixel* row = surface->Row(y);
            for (LONG x = area.left; x < area.right; ++x)
                pixels.Add(row[x]);
        }
        return Picture { pixels.Value(), TextDigest(texts.Calls()), texts.Calls().size() };
    }

    void AddLine(const std::string& name, const Picture& whole, const char* more = "")
    {
        char line[256];
        // snprintf cuts at 255 characters instead of overflowing. The fixed parts take 54
        // characters plus the digits of the call count, and the clipped part 25 more, so a name
        // beyond about 170 characters would cost digits of the last digest.
        std::snprintf(line, sizeof line, "%s pixels=%016llx texts=%016llx calls=%zu%s", name.c_str(),
            static_cast<unsigned long long>(whole.pixels), static_cast<unsigned long long>(whole.texts), whole.calls,
            more);
        m_Lines.push_back(line);
    }

    // The whole source screen; with `clipped`, also one digest of the same
    // screen painted clipped to each field region over a black buffer.
    void RecordScreen(const std::string& name, bool clipped = false)
    {
        draw.ShowSourceScreen();
        // The whole paint is recorded first in both forms, so the pixels, texts and calls fields
        // mean the same with and without `clipped`.
        const Picture whole = Record([&] { PaintFull(); });
        if (!clipped) {
            AddLine(name, whole);
            return;
        }
        Digest fields;
        for (const auto& region : FieldRegions()) {
            // The smallest rectangle around all parts of the region. It takes in the gaps between
            // them, so a paint that spills into a gap changes the digest. For the last region it
            // runs from (0, 0) to (720, 420).
            RECT bounds = region.front();
            for (const RECT& rect : region)
                bounds = RECT { std::min(bounds.left, rect.left), std::min(bounds.top, rect.top),
                    std::max(bounds.right, rect.right), std::max(bounds.bottom, rect.bottom) };
            const Picture part = Record(
                [&] {
                    // The buffer still holds the whole paint. Without the black fill a clipped
                    // paint that left out a pixel would find the right one already there, and the
                    // digest would not show it.
                    dc()->FillSolidRect(0, 0, kFullWidth, kFullHeight, RGB(0, 0, 0));
                    // ASSERT_TRUE returns from this lambda only: a failed paint is reported, and
                    // the recording goes on with the next region.
                    ASSERT_TRUE(PaintType(DISPLAY_FULL, region));
                },
                bounds);
            // Two values per region, so the 14 regions fold 28 values into one number. A mismatch
            // says that some region differs, not which one.
            fields.Add(part.pixels);
            fields.Add(part.texts);
        }
        char more[64];
        std::snprintf(more, sizeof more, " clipped=%016llx", static_cast<unsigned long long>(fields.Value()));
        AddLine(name, whole, more);
    }

    // A painter called alone on the background.
    void RecordPainter(const std::string& name, void (CDrawMain::*painter)(CDC*))
    {
        // Fresh() runs inside the recorded part, so any text call it made would count too. It has
        // to come before the painter, or the picture of the previous case would lie underneath.
        AddLine(name, Record([&] {
            Fresh();
            (draw.*painter)(dc());
        }));
    }

    void Compare(const char* name)
    {
        const std::string path = std::string(VELKA_GOLDEN_DIR) + "/" + name;
        // A value that begins with 1 writes the collected lines and returns, so such a run
        // compares nothing. It replaces the golden lines of this name as a whole; a test that
        // stopped halfway does not get here.
        if (const char* update = std::getenv("VELKA_UPDATE_GOLDEN"); update && *update == '1') {
            std::ofstream out(path);
            for (const auto& line : m_Lines)
                out << line << '\n';
            ASSERT_TRUE(out.good()) << path;
            return;
        }
        std::ifstream in(path);
        // A golden file that can't be opened fails the test instead of counting as nothing to
        // compare.
        ASSERT_TRUE(in.good()) << path;
        std::vector<std::string> golden;
        for (std::string line; std::getline(in, line);)
            golden.push_back(line);
        // Lines are matched by index, so the counts have to agree before the loop may use one
        // index for both lists. An added or removed case stops here until the golden lines are
        // regenerated.
        ASSERT_EQ(golden.size(), m_Lines.size());
        int differ = 0;
        for (std::size_t i = 0; i < golden.size(); ++i)
            if (golden[i] != m_Lines[i] && ++differ <= 20)
                ADD_FAILURE() << "was " << golden[i] << "\n is " << m_Lines[i];
        EXPECT_EQ(differ, 0);
    }

    // GoogleTest makes a new fixture object for each test, so every test starts with an empty list
    // and its Compare sees its own lines alone.
    std::vector<std::string> m_Lines;
};

// The voice-recognition sprite, mute, and every text slot filled: each
// screen finds what it reads.
void RichState(int slotTexts)
{
    // First, because it resets the records the lines below fill. It also makes each case
    // independent of the one before, so values a test wants to differ must be set after RichState.
    AudioFixture::ResetRecords();
    g_AudioDiscInfo.VoiceRecognition = 2;
    g_AudioNormalInfo.Mute = 1;
    // Five entries, one per text slot: kTextSlotCount must not exceed 5, or the copy loops read
    // past the end. All five differ, so a row that shows the wrong slot changes the digest.
    const char16_t* texts[] = { u"제목 Title", u"하나 One", u"둘 Two", u"셋 Three", u"넷 Four" };
    for (std::size_t n = 0; n < g_K7422StringHistory.size(); ++n) {
        CK7422StringData& slot = g_K7422StringHistory[n];
        slot = CK7422StringData {};
        // Only the count follows slotTexts; the texts are filled in regardless. With a count of 2
        // the other slots still hold text, so a painter that draws beyond the count is seen.
        slot.m_nCount = slotTexts;
        slot.m_nScreenCode = static_cast<int>(n);
        slot.m_nAttribute2 = 2;
        slot.m_nAttribute6 = 1;
        slot.m_nAttribute3 = 1;
        slot.m_nAttribute4 = 5;
        slot.m_nAttribute5 = 7;
        for (int i = 0; i < kTextSlotCount; ++i)
            platform::CopyText(&slot.m_szTexts[i], texts[i]);
    }
    for (std::size_t n = 0; n < g_K7CANStringHistory.size(); ++n) {
        CK7CANStringData& slot = g_K7CANStringHistory[n];
        slot = CK7CANStringData {};
        slot.m_nCount = slotTexts;
        // The kind equals the index, as the screen code does in the other history, so an entry
        // carries the number it is looked up by.
        slot.m_nKind = static_cast<int>(n);
        for (int i = 0; i < kTextSlotCount; ++i)
            platform::CopyText(&slot.m_szTexts[i], texts[i]);
    }
}

void SetEveryPlay(int state, int playMode, int progress, int a, int b, const char16_t* time = u"0:03:07")
{
    AudioPlayInfo* const records[]
        = { &g_AudioMediaPlayInfo, &g_AudioUSBPlayInfo, &g_AudioIPODPlayInfo, &g_AudioMyMusicPlayInfo };
    // All four records get the values, whichever the current mode reads, so a caller needs no
    // table from mode to record.
    for (AudioPlayInfo* record : records) {
        platform::CopyText(&record->PlayTime, time);
        record->PlayState = state;
        record->PlayMode = playMode;
        // Both orders of the fields: the disc reads its progress at +32.
        record->PlayValue = progress;
        record->NumberA = a;
        // The disc record gets the progress here and `b` does not reach it. With progress 40 and b
        // 12 it holds 40 in NumberB, the other three hold 12, and PlayValue is 40 in all four.
        record->NumberB = record == &g_AudioMediaPlayInfo ? progress : b;
    }
}

// The order decides the order of the golden lines of PlayScreens.
constexpr int kPlayModes[] = { AUDIO_MODE_CD_PLAY, AUDIO_MODE_CD_PLAY_2, AUDIO_MODE_MP3CD_PLAY, AUDIO_MODE_MP3CD_PLAY_2,
    AUDIO_MODE_USB_PLAY, AUDIO_MODE_USB_PLAY_2, AUDIO_MODE_MYMUSIC_PLAY, AUDIO_MODE_IPOD_PLAY };

// A picture kind of each play screen's own, and the slot whose tick it must pass.
std::pair<int, int> OwnPicture(int mode)
{
    switch (mode) {
    case AUDIO_MODE_CD_PLAY:
    case AUDIO_MODE_CD_PLAY_2:
        return { 5, 29 };
    case AUDIO_MODE_MP3CD_PLAY:
    case AUDIO_MODE_MP3CD_PLAY_2:
        return { 13, 29 };
    case AUDIO_MODE_USB_PLAY:
    case AUDIO_MODE_USB_PLAY_2:
        return { 21, 30 };
    case AUDIO_MODE_MYMUSIC_PLAY:
        return { 25, 31 };
    // Of the modes in kPlayModes only AUDIO_MODE_IPOD_PLAY gets here. A mode added to that list
    // without a case of its own would silently take these numbers.
    default:
        return { 28, 32 };
    }
}

// A received picture of `kind`.
void ReceivePatternPicture(CDrawMain& draw, DWORD tick, int kind)
{
    std::array<BYTE, kPicturePixels> pixels {};
    // The value wraps at 256: pixel 37 gives 259, stored as 3. The second term keeps the pattern
    // from repeating every 256 pixels: pixel 256 gives 1792 + 2, stored as 2, where pixel 0 has 0.
    // A shifted or wrongly strided picture therefore shows.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<BYTE>(i * 7 + i / 100);
    draw.RenderPicture(pixels.data(), tick, kind);
}

TEST_F(AudioScreenRecordTest, PlayScreens)
{
    auto picture = [&](DWORD tick, int kind) { ReceivePatternPicture(draw, tick, kind); };

    // The play screens: one value changed at a time from a playing state.
    for (const int mode : kPlayModes) {
        const std::string m = "play" + std::to_string(mode);
        // The common start of each case. RichState comes first since it resets the records. The
        // picture is sent again because `draw` lives through the whole test and would otherwise
        // keep the one an earlier case sent.
        auto base = [&](int texts) {
            RichState(texts);
            g_AudioNormalInfo.AudioMode = mode;
            SetEveryPlay(2, 1, 40, 7, 12);
            picture(0, 0);
        };
        for (int texts : { 0, 1, 2, 3, 5 }) {
            base(texts);
            RecordScreen(m + "/texts" + std::to_string(texts), true);
        }
        for (int state : { -1, 0, 1, 2, 3, 4, 5, 6, 7 })
            for (int playMode : { 0, 2 }) {
                base(3);
                // Overwrites the play records that base() has just filled; everything else stays
                // as base() left it.
                SetEveryPlay(state, playMode, 40, 7, 12);
                RecordScreen(m + "/state" + std::to_string(state) + "-mode" + std::to_string(playMode), state == 6);
            }
        for (int playMode : { -1, 1, 3, 6, 7 }) {
            base(3);
            SetEveryPlay(2, playMode, 40, 7, 12);
            RecordScreen(m + "/mode" + std::to_string(playMode));
        }
        for (int progress : { -1, 0, 1, 34, 100, 150 })
            for (int state : { 2, 3 }) {
                base(3);
                // The disc record takes the progress into NumberB as well, so on the disc screens
                // these cases vary that number too.
                SetEveryPlay(state, 1, progress, 7, 12);
                RecordScreen(m + "/progress" + std::to_string(progress) + "-state" + std::to_string(state));
            }
        // For the disc record only the first number has an effect: in the second pair it holds
        // 12345 and, from the progress, 40.
        const std::pair<int, int> numbers[] = { { 0, 0 }, { 12345, 99999 }, { -3, -1 } };
        for (const auto& [a, b] : numbers) {
            base(3);
            SetEveryPlay(2, 1, 40, a, b);
            RecordScreen(m + "/number" + std::to_string(a) + "-" + std::to_string(b));
        }
        // An empty time, one shorter than the usual seven characters and one longer. The empty one
        // gives a line name that ends in "/time".
        for (const char16_t* time : { u"", u"1:2", u"12:34:56789" }) {
            base(3);
            SetEveryPlay(2, 1, 40, 7, 12, time);
            RecordScreen(m + "/time" + platform::Utf16ToUtf8(time));
        }
        const auto [kind, slot] = OwnPicture(mode);
        // The four pictures follow each other without a new base(), so between their lines nothing
        // but the picture changes.
        for (int progress : { 0, 40 }) {
            const std::string p = m + "/progress" + std::to_string(progress);
            base(3);
            SetEveryPlay(2, 1, progress, 7, 12);
            // After base(), which clears the slot. Tick 51 below is newer than this 50; tick 50 is
            // equal and tests the border of the comparison.
            g_K7422StringHistory[static_cast<std::size_t>(slot)].m_nTick = 50;
            picture(51, kind);
            RecordScreen(p + "/own-picture", true);
            picture(50, kind);
            RecordScreen(p + "/own-picture-not-newer", true);
            // The tick stays at 51, newer than the slot's, so compared with the first picture only
            // the kind differs.
            picture(51, mode == AUDIO_MODE_USB_PLAY ? 8 : 16);
            RecordScreen(p + "/other-picture", true);
            picture(60, mode);
            RecordScreen(p + "/picture-of-mode", true);
        }
        // base() turns both marks on, so the other cases show them; this one records the screen
        // with both off.
        base(3);
        g_AudioDiscInfo.VoiceRecognition = 0;
        g_AudioNormalInfo.Mute = 0;
        RecordScreen(m + "/quiet");
    }

    // Each play painter alone in every play mode: only its own draw.
    const std::pair<const char*, void (CDrawMain::*)(CDC*)> painters[] = {
        { "cd", &CDrawMain::DrawCDPlay },
        { "mp3cd", &CDrawMain::DrawMP3CDPlay },
        { "usb", &CDrawMain::DrawUSBPlay },
        { "mymusic", &CDrawMain::DrawMyMusicPlay },
        { "ipod", &CDrawMain::DrawIPODPlay },
    };
    for (const auto& [name, painter] : painters)
        for (int mode = 0; mode <= AUDIO_MODE_SETUP + 1; ++mode) {
            // Painter and mode are combined freely, so most pairs don't belong together. The loop
            // runs one past AUDIO_MODE_SETUP to take in a mode number beyond it.
            RichState(3);
            g_AudioNormalInfo.AudioMode = mode;
            SetEveryPlay(2, 1, 40, 7, 12);
            picture(0, 0);
            RecordPainter(std::string("painter-") + name + "/mode" + std::to_string(mode), painter);
        }

    Compare("source-screens-play.txt");
}

// Every audio mode through the dispatcher, each radio band.
TEST_F(AudioScreenRecordTest, EveryMode)
{
    auto picture = [&](DWORD tick, int kind) { ReceivePatternPicture(draw, tick, kind); };
    for (int texts : { 0, 1, 2, 4, 5 })
        for (int mode = 0; mode <= AUDIO_MODE_SETUP + 1; ++mode)
            for (int band : { 0, 1, 2, 3, 4 }) {
                // The radio modes run with all five bands. The others run once, with band 2, which
                // keeps the list short.
                const bool radio = mode >= AUDIO_MODE_RADIO && mode <= AUDIO_MODE_RADIO_LIST;
                if (band != 2 && !radio)
                    continue;
                RichState(texts);
                g_AudioNormalInfo.AudioMode = mode;
                g_AudioNormalInfo.SoundField2 = 2;
                g_AudioNormalInfo.SoundField3 = 2;
                g_AudioRadioInfo.RadioBand = band;
                platform::CopyText(&g_AudioRadioInfo.RadioTexts[0], u"97.30");
                // Lists uses these two words as position and total, so here the position is 2 of
                // 5.
                g_AudioDiscInfo.DiscWord0 = 2;
                g_AudioDiscInfo.DiscWord2 = 5;
                g_AudioDiscInfo.DiscByte5 = 5;
                g_AudioBTInfo.PhoneState = 2;
                g_AudioBTInfo.PhoneWord1 = 94;
                SetEveryPlay(2, 1, 40, 7, 12);
                picture(0, 0);
                RecordScreen(
                    "mode" + std::to_string(mode) + "/band" + std::to_string(band) + "/texts" + std::to_string(texts),
                    texts == 4);
            }

    Compare("source-screens-modes.txt");
}

// The lists and phone lists: selection, mark, kinds, checks, position, an
// empty row.
TEST_F(AudioScreenRecordTest, Lists)
{
    // Each mode gives 46 lines: 30 for selection and texts, 11 for values, 4 for positions and 1
    // for the empty row.
    constexpr int kListModes[] = { AUDIO_MODE_CD_LIST, AUDIO_MODE_MP3CD_LIST, AUDIO_MODE_MP3CD_LIST_2,
        AUDIO_MODE_USB_LIST, AUDIO_MODE_USB_LIST_2, AUDIO_MODE_MYMUSIC_LIST, AUDIO_MODE_MYMUSIC_LIST_2,
        AUDIO_MODE_IPOD_LIST, AUDIO_MODE_IPOD_LIST_2, AUDIO_MODE_PHONE_RECENT_CALLS, AUDIO_MODE_PHONE_BOOK,
        AUDIO_MODE_PHONE_BOOK_2, AUDIO_MODE_RADIO_LIST };
    for (const int mode : kListModes) {
        const std::string m = "list" + std::to_string(mode);
        auto base = [&](int texts) {
            RichState(texts);
            g_AudioNormalInfo.AudioMode = mode;
            g_AudioDiscInfo.DiscWord0 = 2;
            g_AudioDiscInfo.DiscWord2 = 5;
        };
        for (int selection : { -1, 0, 1, 2, 3, 4 })
            for (int texts : { 1, 2, 3, 4, 5 }) {
                base(texts);
                // Both fields get the same number, so a list shows the selection whichever of the
                // two it reads.
                g_AudioNormalInfo.SoundField2 = selection;
                g_AudioNormalInfo.SoundField3 = selection;
                RecordScreen(
                    m + "/selection" + std::to_string(selection) + "-texts" + std::to_string(texts), texts == 4);
            }
        for (int value : { -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }) {
            base(4);
            g_AudioNormalInfo.SoundField2 = 1;
            // Every slot is changed, whichever the mode reads. For value 3 the attributes become
            // 3, 3, 4 and 5, so a mix-up between the last two shows.
            for (auto& slot : g_K7422StringHistory) {
                slot.m_nAttribute2 = value;
                slot.m_nAttribute3 = value;
                slot.m_nAttribute4 = value + 1;
                slot.m_nAttribute5 = value + 2;
            }
            // The byte can't hold -1: that case stores 255.
            g_AudioDiscInfo.DiscByte5 = static_cast<BYTE>(value);
            RecordScreen(m + "/value" + std::to_string(value));
        }
        // A single entry, the last of five, and two positions outside 1 to the total: 0 of 3 and 9
        // of 3.
        const std::pair<int, int> places[] = { { 1, 1 }, { 5, 5 }, { 0, 3 }, { 9, 3 } };
        for (const auto& [position, total] : places) {
            base(4);
            g_AudioDiscInfo.DiscWord0 = static_cast<WORD>(position);
            g_AudioDiscInfo.DiscWord2 = static_cast<WORD>(total);
            RecordScreen(m + "/position" + std::to_string(position) + "-" + std::to_string(total));
        }
        base(4);
        // The count stays 4, so the third row still belongs to the list but has no text.
        for (auto& slot : g_K7422StringHistory)
            platform::CopyText(&slot.m_szTexts[2], u"");
        RecordScreen(m + "/empty-row");
    }

    Compare("source-screens-lists.txt");
}

}
