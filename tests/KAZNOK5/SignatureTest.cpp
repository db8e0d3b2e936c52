/*
 * Checks how the recogniser turns the bytes of a screen into an id, a text and icon or volume
 * reports, for each library's layout. A Fixture makes a random screen and signs its own regions to
 * get matching table rows; a Runner feeds screens to one recogniser and returns the reports as
 * strings, in order. What was reported before decides what is reported next, so many tests send
 * the same screen twice. Later tests go the other way and force screens to fit the shipped rows,
 * then send them through CLCTMain to check the order in which the host is called.
 */
#include "CECommonFiles/CRC/Crc32Forge.h"
#include "KAZNOK5/Main/K5Profiles.h"
#include "KAZNOK5/Main/LCTMain.h"
#include "tests/KAZNOK5/K5ScreenRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using velka::test::K5ScreenRecorder;

// A random screen of the build's size with tables made to match it.
class Fixture {
public:
    // The screen's size comes from the layout, so `m_layout` has to stay declared before
    // `m_screen`. The same library and seed give the same screen; a test that needs a second,
    // different one passes another seed.
    explicit Fixture(const char* library, unsigned seed = 5)
        : m_layout(k5::SignatureLayoutOf(library))
        , m_screen(static_cast<std::size_t>(m_layout.L * m_layout.Lines))
    {
        std::mt19937 random(seed);
        for (auto& b : m_screen)
            b = static_cast<BYTE>(random());
        // Random patterns practically never match the random screen by chance, so an icon counts
        // as shown only after it was painted.
        for (auto* pattern : { &m_mute[0][0], &m_mute[0][1], &m_mute[1][0], &m_mute[1][1] })
            *pattern = Pattern(m_layout.Mute, random);
        for (auto* pattern : { &m_volume[0], &m_volume[1] })
            *pattern = Pattern(m_layout.VolumeLines, random);
    }

    const k5::SignatureLayout& Layout() const { return m_layout; }
    std::vector<BYTE>& Screen() { return m_screen; }
    const std::vector<BYTE>& Screen() const { return m_screen; }

    // The signature is the CRC-32 of the region's bytes as they are now; a later change to those
    // bytes makes a row built from it stale.
    DWORD Sig(const k5::Region& r) const
    {
        return CCrc32Static::BufferCrc32(m_screen.data() + r.Line * m_layout.L + r.First, r.Length);
    }
    // Changes the region's bytes until their CRC-32 is `target`. Regions forced on one screen must
    // not overlap, or the second call would spoil the first.
    void Force(const k5::Region& r, DWORD target)
    {
        ForceBufferCrc32(m_screen.data() + r.Line * m_layout.L + r.First, r.Length, target);
    }
    // Paints mute test `which` (or the volume graphic) on the screen.
    void PaintMute(int which) { Paint(m_layout.Mute, m_mute[which]); }
    void PaintVolume() { Paint(m_layout.VolumeLines, m_volume); }

    // Signs the current screen, so paint and force first and add rows afterwards.
    void AddScreen(int id) { m_screens.push_back({ Sig(m_layout.MainA), Sig(m_layout.MainB), id }); }
    // `second` signs the other pair of text regions, so one screen can match two text rows at
    // once.
    void AddText(const char16_t* text, bool second = false)
    {
        m_texts.push_back(
            { Sig(second ? m_layout.Text2A : m_layout.TextA), Sig(second ? m_layout.Text2B : m_layout.TextB), text });
    }
    // Signed from the same two regions as AddSubScreen; which of the two tables counts depends on
    // the build.
    void AddAudioSetup() { m_audio.push_back({ Sig(m_layout.ExtraA), Sig(m_layout.ExtraB), u"BASS" }); }
    void AddSubScreen() { m_subs.push_back({ Sig(m_layout.ExtraA), Sig(m_layout.ExtraB), 0 }); }
    std::vector<k5::ScreenRow>& Screens() { return m_screens; }

    k5::SignatureData Data() const
    {
        return { m_screens, m_texts, m_audio, m_subs,
            { { m_mute[0][0], m_mute[0][1] }, { m_mute[1][0], m_mute[1][1] } }, { m_volume[0], m_volume[1] } };
    }

private:
    static std::vector<BYTE> Pattern(const k5::IconRange& r, std::mt19937& random)
    {
        // Both ends belong to the range, so 1 to 3 gives 3 bytes. A range such as 5 to 4 gives
        // none, and the clamp keeps a negative count from turning into a huge size.
        std::vector<BYTE> bytes(static_cast<std::size_t>(std::max(0, r.Last - r.First + 1)));
        for (auto& b : bytes)
            b = static_cast<BYTE>(random());
        return bytes;
    }
    void Paint(const k5::IconRange& r, const std::vector<BYTE> (&patterns)[2])
    {
        // Pattern 0 goes to the upper line and pattern 1 to the lower, both from the same first
        // column. An empty pattern leaves the screen as it is.
        std::copy(patterns[0].begin(), patterns[0].end(), m_screen.begin() + r.Upper * m_layout.L + r.First);
        std::copy(patterns[1].begin(), patterns[1].end(), m_screen.begin() + r.Lower * m_layout.L + r.First);
    }

    k5::SignatureLayout m_layout;
    std::vector<BYTE> m_screen;
    // First index: which mute test; second: upper or lower line.
    std::vector<BYTE> m_mute[2][2];
    std::vector<BYTE> m_volume[2];
    std::vector<k5::ScreenRow> m_screens;
    std::vector<k5::TextRow> m_texts;
    std::vector<k5::TextRow> m_audio;
    std::vector<k5::ScreenRow> m_subs;
};

// Runs screens through one recogniser, as the main object does.
class Runner {
public:
    Runner(const k5::SignatureLayout& layout, const k5::SignatureData& data)
        : m_recognizer(layout, data)
    {
    }
    // The last reported id goes into each call and is kept between calls, which is how a repeated
    // screen can stay silent. The result holds only the reports of this one screen.
    Calls Screen(const std::vector<BYTE>& screen, int storedFlag = 0)
    {
        m_recognizer.RecognizeScreen(screen, storedFlag, m_reportedId, m_report);
        return m_report.Take();
    }
    CSignatureRecognizer& Recognizer() { return m_recognizer; }

private:
    CSignatureRecognizer m_recognizer;
    K5ScreenRecorder m_report;
    // -1 is no screen's id, so even 0, for a screen not recognised, is news the first time.
    int m_reportedId { -1 };
};

// KAZNORAYC and KAZNOYFBNOB are left out: their state reports carry two more numbers, so they have
// their own tests.
const char* const kCommonBuilds[] = { "KAZNOK7L", "KAZNOI40", "KAZNOYFL", "KAZNOK5", "KAZNOMDAVT", "KAZNOMOR",
    "KAZNOTUS", "KAZNOSPT", "KAZNOACT", "KAZNOSOR", "KAZNOCNV" };

// The volume reports around a build's screen report.
Calls Around(const k5::SignatureLayout& layout, Calls calls, int volume = 0)
{
    const std::string shown = "volume " + std::to_string(volume);
    // Builds that show the volume as a screen of its own, or have no volume test, get no extra
    // call and `calls` comes back unchanged.
    if (layout.Volume == k5::EVolumeTest::ShownBefore)
        calls.insert(calls.begin(), shown);
    if (layout.Volume == k5::EVolumeTest::ShownAfter)
        calls.push_back(shown);
    return calls;
}

std::string State(int id, const std::string& text = "") { return "state " + std::to_string(id) + " '" + text + "'"; }

TEST(SignatureRecognizer, NoMatchIsReportedOnceFromStart)
{
    for (const char* library : kCommonBuilds) {
        Fixture f(library);
        Runner run(f.Layout(), f.Data());
        // The second identical screen repeats only the volume report, where the build has one; the
        // id 0 is not reported again.
        EXPECT_EQ(run.Screen(f.Screen()), Around(f.Layout(), { State(0) })) << library;
        EXPECT_EQ(run.Screen(f.Screen()), Around(f.Layout(), {})) << library;
    }
}

TEST(SignatureRecognizer, FamilyScreensByTextMuteAndVolume)
{
    enum class Paint { None, Mute1, Mute2, Volume };
    struct Case {
        const char* text; // null: no text row
        Paint paint;
        bool mp3; // the id is M
        const char* expected; // text reported, "" for none
    };
    for (const char* library : kCommonBuilds) {
        const auto layout = k5::SignatureLayoutOf(library);
        const bool muteOnM = layout.MuteOnM;
        const bool mute = layout.MuteTests > 0;
        const bool volumeScreen = layout.Volume == k5::EVolumeTest::Screen;
        // All cases start from the family id, which never comes out itself: it becomes M for "MP3
        // Play" or a mute icon and T otherwise. On M the icon changes the text only where
        // `MuteOnM` is set. An icon or volume graphic that the build doesn't test leaves the
        // result as if nothing had been painted.
        const Case cases[] = {
            { nullptr, Paint::None, false, "" },
            { "MP3 Play", Paint::None, true, "MP3 Play" },
            { "MP3 Play", Paint::Mute1, true, muteOnM ? "Audio Mute" : "MP3 Play" },
            { "폰 선택", Paint::None, false, "폰 선택" },
            { nullptr, Paint::Mute1, mute, mute ? "Audio Mute" : "" },
            { nullptr, Paint::Mute2, layout.MuteTests > 1, layout.MuteTests > 1 ? "Audio Mute" : "" },
            { "폰 선택", Paint::Volume, volumeScreen, volumeScreen ? "Volume" : "폰 선택" },
        };
        for (const Case& c : cases) {
            // Declared before the fixture so that the pointer given to AddText stays valid as long
            // as the rows.
            const std::u16string text16 = c.text ? platform::Utf8ToUtf16(c.text) : u"";
            Fixture g(library);
            // Painting comes before the rows are added. A pattern that touched a signed region
            // would otherwise leave the row without a match.
            if (c.paint == Paint::Mute1 || c.paint == Paint::Mute2)
                g.PaintMute(c.paint == Paint::Mute2 ? 1 : 0);
            if (c.paint == Paint::Volume)
                g.PaintVolume();
            g.AddScreen(layout.Family);
            if (c.text)
                g.AddText(text16.c_str());
            Runner run(g.Layout(), g.Data());
            const int id = c.mp3 ? layout.MuteScreen : layout.TextScreen;
            // Also 1 for builds with a volume screen, where Around() ignores it.
            const int volume = c.paint == Paint::Volume && layout.Volume != k5::EVolumeTest::None ? 1 : 0;
            const std::string where = std::string(library) + " " + (c.text ? c.text : "-") + " "
                + std::to_string(static_cast<int>(c.paint));
            EXPECT_EQ(run.Screen(g.Screen()), Around(layout, { State(id, c.expected) }, volume)) << where;
            // T is reported again on every screen, M only once.
            EXPECT_EQ(run.Screen(g.Screen()),
                Around(layout, id == layout.TextScreen ? Calls { State(id, c.expected) } : Calls {}, volume))
                << where;
        }
    }
}

TEST(SignatureRecognizer, PhoneSetupKeepsTheFamilyId)
{
    for (const char* library : kCommonBuilds) {
        const auto layout = k5::SignatureLayoutOf(library);
        if (!layout.PhoneSetup)
            continue;
        Fixture f(library);
        // Forced before AddScreen, so the family row is signed from the final bytes. The id must
        // then stay the family's instead of turning into T.
        f.Force(layout.Phone, layout.PhoneSignature);
        f.AddScreen(layout.Family);
        Runner run(f.Layout(), f.Data());
        // Some builds have no text for this screen; the report then carries an empty one.
        const std::string text = layout.PhoneText ? platform::Utf16ToUtf8(layout.PhoneText) : "";
        EXPECT_EQ(run.Screen(f.Screen()), Around(layout, { State(layout.Family, text) })) << library;
    }
    EXPECT_EQ(k5::SignatureLayoutOf("KAZNOK7L").PhoneSignature, 0x95D6D61Fu);
}

TEST(SignatureRecognizer, FamilyIdsSecondTextPairAndStoredFlag)
{
    for (const char* library : { "KAZNOMOR", "KAZNOACT", "KAZNOCNV" }) {
        const auto layout = k5::SignatureLayoutOf(library);
        // Either family id must lead to T, even when no text row matches.
        for (int family : { layout.Family, layout.Family2 }) {
            Fixture f(library);
            f.AddScreen(family);
            Runner run(f.Layout(), f.Data());
            EXPECT_EQ(run.Screen(f.Screen()), Around(layout, { State(layout.TextScreen) })) << library << family;
        }
    }
    Fixture yfl("KAZNOYFL");
    yfl.AddScreen(10);
    yfl.AddText(u"폰 선택");
    // Both text pairs match this screen, and the second one wins.
    yfl.AddText(u"폰 삭제", true);
    Runner run(yfl.Layout(), yfl.Data());
    EXPECT_EQ(run.Screen(yfl.Screen()), (Calls { "volume 0", State(11, "폰 삭제") }));
    // While the stored flag is 1 every screen is 0 with no text.
    EXPECT_EQ(run.Screen(yfl.Screen(), 1), (Calls { "volume 0", State(0) }));
    EXPECT_EQ(run.Screen(yfl.Screen(), 1), (Calls { "volume 0", State(0) }));

    Fixture cnv("KAZNOCNV");
    cnv.PaintVolume();
    Runner after(cnv.Layout(), cnv.Data());
    // The stored flag forces the id to 0 but does not stop the volume test: the painted graphic is
    // still reported.
    EXPECT_EQ(after.Screen(cnv.Screen(), 1), (Calls { State(0), "volume 1" }));
}

TEST(SignatureRecognizer, RayFirstSignatureAudioSetupAndIconFlag)
{
    Fixture f("KAZNORAYC");
    f.AddScreen(3);
    // Spoils the second signature, and the row must match all the same. The audio setup row then
    // turns the recognised 3 into 7.
    f.Screens().back().B ^= 0x1234; // only the first signature counts
    f.AddAudioSetup();
    Runner run(f.Layout(), f.Data());
    // The numbers are the id, the sub-screen flag and the icon flag.
    EXPECT_EQ(run.Screen(f.Screen()), Calls { "state 7 0 0 ''" });

    Fixture g("KAZNORAYC");
    g.AddScreen(3);
    Fixture other("KAZNORAYC", 9);
    // The second signature can be 0 here, since this build compares only the first.
    g.Screens().push_back({ other.Sig(other.Layout().MainA), 0, 5 });
    Runner ray(g.Layout(), g.Data());
    // Copied before the icon is painted, so `plain` and `icon` differ in the icon alone. Both
    // still give id 3, as the icon lies outside the signed region.
    std::vector<BYTE> plain = g.Screen();
    g.PaintMute(0);
    std::vector<BYTE> icon = g.Screen();
    std::vector<BYTE> five = other.Screen();
    EXPECT_EQ(ray.Screen(plain), Calls { "state 3 0 0 ''" });
    EXPECT_EQ(ray.Screen(icon), Calls { "state 3 0 1 ''" });
    EXPECT_EQ(ray.Screen(icon), Calls {});
    // The id changes with the icon gone: only the id is remembered ...
    EXPECT_EQ(ray.Screen(five), Calls { "state 5 0 0 ''" });
    // ... so the next screen compares the icon with the 1 of before.
    EXPECT_EQ(ray.Screen(five), Calls { "state 5 0 0 ''" });
    EXPECT_EQ(ray.Screen(five), Calls {});
    // With the stored flag at 1 the icon flag is 0 too, although the icon is on this screen.
    EXPECT_EQ(ray.Screen(icon, 1), Calls { "state 0 0 0 ''" });

    // An unrecognised screen never becomes 7.
    Fixture none("KAZNORAYC");
    none.AddAudioSetup();
    Runner zero(none.Layout(), none.Data());
    EXPECT_EQ(zero.Screen(none.Screen()), Calls { "state 0 0 0 ''" });
}

TEST(SignatureRecognizer, YfNoBtBothSignaturesAndSubFlag)
{
    Fixture f("KAZNOYFBNOB");
    f.AddScreen(4);
    // One wrong bit in the second signature is enough to lose the match, unlike in KAZNORAYC.
    f.Screens().back().B ^= 1;
    Runner run(f.Layout(), f.Data());
    EXPECT_EQ(run.Screen(f.Screen()), Calls { "state 0 0 0 ''" });

    Fixture g("KAZNOYFBNOB");
    g.AddScreen(4);
    g.AddSubScreen();
    g.PaintMute(0); // no icon test in this build
    Runner sub(g.Layout(), g.Data());
    // The matching sub-screen row sets the first flag. The icon flag stays 0 despite the painted
    // icon.
    EXPECT_EQ(sub.Screen(g.Screen()), Calls { "state 4 1 0 ''" });
}

TEST(SignatureRecognizer, MatchScreenBytesAndMissingPatterns)
{
    const BYTE pattern[] = { 1, 2, 3 };
    const BYTE line[] = { 9, 1, 2, 3 };
    // The range indexes the line, while the pattern starts at its own byte 0: line bytes 1 to 3
    // are compared with pattern bytes 0 to 2.
    EXPECT_TRUE(MatchScreenBytes(pattern, line, 1, 3));
    EXPECT_FALSE(MatchScreenBytes(pattern, line, 0, 2));
    // First lies past last, so neither pointer is read, and an empty comparison counts as a match.
    EXPECT_TRUE(MatchScreenBytes(nullptr, nullptr, 5, 4)); // nothing compared
    // The shipped data have no icon patterns: never shown.
    for (const char* library : kCommonBuilds) {
        Fixture f(library);
        CSignatureRecognizer shipped(f.Layout(), k5::screens::SignatureDataOf(library));
        // A missing pattern must give false, the opposite of the empty comparison above; otherwise
        // these builds would show the icon on every screen.
        EXPECT_FALSE(shipped.IsMuteIconShown(f.Screen().data())) << library;
        EXPECT_FALSE(shipped.IsVolumeShown(f.Screen().data())) << library;
    }
}

// The rows the data files complete; a change to the data shows here.
TEST(SignatureRecognizer, CompleteRowsPerLibrary)
{
    int listed = 0;
    for (const char* library : { "KAZNOK7L", "KAZNOI40", "KAZNOYFL", "KAZNOK5", "KAZNOMDAVT", "KAZNOMOR", "KAZNOTUS",
             "KAZNOSPT", "KAZNOACT", "KAZNOSOR", "KAZNOCNV", "KAZNORAYC", "KAZNOYFBNOB" }) {
        // The 14 are 7 screen rows and 7 text rows, the same ones the next test runs.
        EXPECT_EQ(k5::screens::CompleteRowsOf(library), std::string(library) == "KAZNOK7L" ? 14 : 0) << library;
        listed += k5::screens::ListedRowsOf(library);
    }
    EXPECT_EQ(listed, 194 + 118 + 5);
}

// KAZNOK7L's given rows on forged screens.
TEST(SignatureRecognizer, GivenRowsOnForgedScreens)
{
    const auto data = k5::screens::SignatureDataOf("KAZNOK7L");
    int checked = 0;
    for (const auto& row : data.Screens) {
        // A row with the family id 10 is tried with every text, since the text decides the id
        // reported; other rows run once.
        for (std::size_t t = 0; t < (row.Id == 10 ? data.Texts.size() : 1); ++t) {
            Fixture f("KAZNOK7L");
            // Rewrites the random screen region by region until it carries the row's signatures.
            // This works only while the four regions don't overlap.
            f.Force(f.Layout().MainA, row.A);
            f.Force(f.Layout().MainB, row.B);
            int id = row.Id;
            std::string text;
            if (row.Id == 10) {
                f.Force(f.Layout().TextA, data.Texts[t].A);
                f.Force(f.Layout().TextB, data.Texts[t].B);
                text = platform::Utf16ToUtf8(data.Texts[t].Text);
                // For this build M is 12 and T is 11.
                id = text == "MP3 Play" ? 12 : 11;
            }
            Runner run(f.Layout(), data);
            EXPECT_EQ(run.Screen(f.Screen()), Calls { State(id, text) }) << std::hex << row.A << " " << text;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 5 + 2 * 7); // ids 1-5, two id-10 rows with each of 7 texts
}

}

namespace {

struct Host {
    std::vector<std::string> calls;
};

template <class Profile>
k5::K5CallbackTable HostTable()
{
    // Value-initialised, so callbacks not set below are null.
    k5::K5CallbackTable table {};
    // The lambdas capture nothing, as they must to become plain function pointers; the Host comes
    // back through the context pointer given to RegisterCallbacks.
    table.OnScreenState = [](void* c, int id, const WCHAR* text) {
        static_cast<Host*>(c)->calls.push_back(State(id, platform::Utf16ToUtf8(text)));
        return 0;
    };
    table.OnScreenData = [](void* c, const void*) {
        static_cast<Host*>(c)->calls.push_back("screen");
        // An unusual value, so the caller can check that OnScreenData passes the host's own result
        // back.
        return 5;
    };
    table.OnVolumeShown = [](void* c, int shown) {
        static_cast<Host*>(c)->calls.push_back("volume " + std::to_string(shown));
        return 0;
    };
    return table;
}

// The main object recognises each screen before the host sees it.
template <class Profile>
void ScreenThroughMain(const Fixture& f, const std::vector<Calls>& expected)
{
    CLCTMain<Profile> main;
    Host host;
    const auto table = HostTable<Profile>();
    main.RegisterCallbacks(&table, &host);
    // make_unique zeroes the record, so whatever lies past the copied screen is 0. The copy has no
    // bound of its own: the fixture's screen must fit the profile's array.
    auto record = std::make_unique<typename Profile::Screen>();
    std::copy(f.Screen().begin(), f.Screen().end(), record->Screen);
    // The length is given as half the number of bytes.
    record->ScreenLength = static_cast<WORD>(f.Screen().size() / 2);
    // Each entry is one more delivery of the same record to the same object, so the second shows
    // what it remembers from the first.
    for (const auto& calls : expected) {
        host.calls.clear();
        EXPECT_EQ(main.OnScreenData(record.get()), 5);
        EXPECT_EQ(host.calls, calls) << Profile::kLibraryName;
    }
    // While the module's first status flag is 1, every screen is screen 0.
    typename Profile::Status flagged {};
    flagged.FirstFlag = 1;
    main.TriggerResend(&flagged);
    main.TriggerResend(&flagged);
    host.calls.clear();
    main.OnScreenData(record.get());
    EXPECT_EQ(host.calls.back(), "screen");
    // Searched for rather than compared at a fixed place, because some builds put a volume report
    // beside it.
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), State(0)), host.calls.end()) << Profile::kLibraryName;
}

TEST(SignatureRecognizer, MainObjectReportsBeforeTheScreen)
{
    Fixture k7l("KAZNOK7L");
    const auto data = k5::screens::SignatureDataOf("KAZNOK7L");
    // The first shipped row has id 1, which the expected report relies on.
    k7l.Force(k7l.Layout().MainA, data.Screens[0].A);
    k7l.Force(k7l.Layout().MainB, data.Screens[0].B);
    ScreenThroughMain<KAZNOK7LProfile>(k7l, { { State(1), "screen" }, { "screen" } });
    Fixture yfl("KAZNOYFL");
    // No row matches this random screen, so the id is 0 and is reported once, while the volume is
    // reported with each delivery.
    ScreenThroughMain<KAZNOYFLProfile>(yfl, { { "volume 0", State(0), "screen" }, { "volume 0", "screen" } });
}

}
