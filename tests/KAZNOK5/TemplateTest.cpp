/*
 * Paints small byte screens, feeds them to the template recogniser and checks which host calls
 * come out and in what order. The path is a zeroed buffer, templates or loose bytes painted into
 * it, one OnScreenData call, then the recorder's list compared as text. Some tests give each
 * screen a fresh recogniser, while others keep one across many screens because its state and
 * latches carry over. Templates whose bytes were not gathered are filled with made-up ones, so
 * their places in the chain can be driven too. The last test goes through the host's callback
 * table instead of the recorder.
 */
#include "CECommonFiles/DLL/CallbackBinding.h"
#include "KAZNOK5/Main/K5Profile.h"
#include "KAZNOK5/Main/K5ScreenRecognition.h"
#include "KAZNOK5/Main/Screens/K5ScreenTables.h"
#include "tests/KAZNOK5/K5ScreenRecorder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using velka::test::K5ScreenRecorder;
using velka::test::TraceRecorder;
using Screen = std::vector<BYTE>;

// Width of one screen row in bytes: row r, column c is at r * kColumns + c throughout.
constexpr int kColumns = k5::kTemplateColumns;

// Overwrites a rectangle of the screen with the template's bytes, which are stored row by row
// without gaps. The template must be complete and fit the screen, because neither is checked here.
// For a template three columns wide at row 40, column 1, Bytes[5] is its row 1, column 2, so it
// lands at 41 * kColumns + 3.
void Put(Screen& s, const k5::Template& t)
{
    for (int i = 0; i < t.Rows; ++i)
        for (int j = 0; j < t.Columns; ++j)
            s[static_cast<std::size_t>((t.Row + i) * kColumns + t.Column + j)]
                = t.Bytes[static_cast<std::size_t>(i * t.Columns + j)];
}
// Glyphs carry bytes but no place, so the caller gives rows and position. The width is fixed at
// three bytes, which means rows * 3 must equal the glyph's size: 12 rows for 36 bytes, 8 for 24.
void PutGlyph(Screen& s, std::span<const BYTE> glyph, int rows, int row, int column)
{
    Put(s, k5::Template { row, column, rows, 3, glyph });
}
Screen Blank() { return Screen(CTemplateRecognizer::kScreenBytes, 0); }

// The shipped templates with the ungathered rows made up, so every chain
// position can be driven.
class Templates {
public:
    // Starts from the library's own set and replaces the bytes of five templates in this copy.
    explicit Templates(const char* library)
        : m_set(k5::screens::TemplateSetOf(library))
    {
        // A fixed seed gives the same made-up bytes on each run, so a failure can be repeated.
        std::mt19937 random(110);
        for (k5::Template* t :
            { &m_set.Mode[3], &m_set.Mode[4], &m_set.Title[0], &m_set.Title[1], &m_set.RadioContents }) {
            // Growing m_filled moves the inner vectors but not their heap storage, so the Bytes
            // set in earlier rounds stay valid.
            auto& bytes = m_filled.emplace_back(static_cast<std::size_t>(t->Rows * t->Columns));
            // The top bit keeps each made-up byte nonzero, so a filled template cannot match a
            // blank screen.
            for (auto& b : bytes)
                b = static_cast<BYTE>(random() | 0x80);
            // Bytes is a view, not a copy. It points into m_filled, so the set from Set() must not
            // be used after this object is gone.
            t->Bytes = bytes;
        }
    }
    const k5::TemplateSet& Set() const { return m_set; }

private:
    k5::TemplateSet m_set;
    // Owns the storage that the five filled templates point into.
    std::vector<Screen> m_filled;
};

// One recogniser with its own latches and recorder. State left by one screen affects the next, so
// a test that needs a clean start makes a new run.
class TemplateRun {
public:
    TemplateRun(k5::ETemplateBuild build, const k5::TemplateSet& set)
        : m_recognizer(build, set, m_latches)
    {
    }
    // Returns the calls made for this screen alone, since Take empties the recorder. The method's
    // name hides the Screen alias inside the class, which is why the parameter is written
    // ::Screen. A length of 0 is the special case; the default 1 is enough to run the chain.
    Calls Screen(const ::Screen& s, int n = 1, bool table = true)
    {
        m_recognizer.OnScreenData(s, n, table, m_report);
        return m_report.Take();
    }
    CTemplateRecognizer& Recognizer() { return m_recognizer; }
    K5ScreenRecorder& Report() { return m_report; }

private:
    // Declared before m_recognizer because members are built in order and the recogniser's
    // constructor is handed the latches.
    k5::TemplateLatches m_latches;
    CTemplateRecognizer m_recognizer;
    K5ScreenRecorder m_report;
};

// Row 1 all ff but its last byte f8, row 2 starting 80.
void FirstTopForm(Screen& s)
{
    // Painted alone this form yields the title event; with two more bytes in rows 2 and 3 it
    // yields the climate call.
    std::fill_n(s.begin() + kColumns, 31, 0xFF);
    s[kColumns + 31] = 0xF8;
    s[2 * kColumns] = 0x80;
}

// Builds the text that the recorder writes for a state report, with empty quotes for the text
// argument. State 2 with id 1 gives "state 2 '' id 1".
std::string StateWithId(int state, int id = 0)
{
    return "state " + std::to_string(state) + " '' id " + std::to_string(id);
}

// Every complete template is found at its place and not one byte to the side.
TEST(TemplateRecognizer, EveryGivenTemplateAtItsPlaceOnly)
{
    const auto alp = k5::screens::TemplateSetOf("KAZNOALP");
    const auto lct = k5::screens::TemplateSetOf("KAZNOLCT");
    std::vector<k5::Template> all(std::begin(alp.Mode), std::end(alp.Mode));
    all.insert(all.end(), std::begin(alp.Title), std::end(alp.Title));
    for (const auto& t : { alp.MuteOn, alp.MuteOff, alp.Tel, alp.MuteCheckLine, alp.UsbA, alp.UsbB, alp.RadioContents,
             lct.TopLeftIcon, lct.LowerIcon[0], lct.LowerIcon[1], lct.Mode[0] })
        all.push_back(t);
    int complete = 0;
    for (const auto& t : all) {
        // The place is checked for incomplete templates as well, so this stands before the skip.
        ASSERT_TRUE(k5::FitsTemplateScreen(t.Row, t.Column, t.Rows, t.Columns));
        if (!t.Complete())
            continue;
        ++complete;
        Screen s = Blank();
        Put(s, t);
        EXPECT_TRUE(CTemplateRecognizer::Found(s.data(), t)) << t.Row << "," << t.Column;
        // The offsets of the first and last byte of the rectangle. For 12 rows of 3 columns the
        // second is 11 * kColumns + 2.
        for (int corner : { 0, t.Rows * kColumns - kColumns + t.Columns - 1 }) {
            Screen off = s;
            // Flipping one bit guarantees a changed byte whatever its value, so a comparison that
            // stops short of either corner is caught.
            off[static_cast<std::size_t>(t.Row * kColumns + t.Column + corner)] ^= 0x10;
            EXPECT_FALSE(CTemplateRecognizer::Found(off.data(), t)) << t.Row << "," << t.Column << " byte " << corner;
        }
        // A shift that would leave the row is skipped, because the bytes would wrap into the
        // neighbouring row.
        for (int shift : { -1, 1 }) {
            if (t.Column + shift < 0 || t.Column + t.Columns + shift > kColumns)
                continue;
            Screen moved = Blank();
            Put(moved, k5::Template { t.Row, t.Column + shift, t.Rows, t.Columns, t.Bytes });
            EXPECT_FALSE(CTemplateRecognizer::Found(moved.data(), t)) << t.Row << "," << t.Column << " " << shift;
        }
    }
    // The sum is 22: 11 modes, 1 title, the 6 mute, telephone, check-line and USB templates, the 3
    // icons and 1 mode of the second library. Radio contents is in the list but incomplete, so it
    // adds nothing.
    EXPECT_EQ(complete, 13 - 2 + 3 - 2 + 6 + 3 + 1); // mode 4, 5, title 1, 2 and radio contents open
    // Three bytes a row: 12 rows make 36 and 8 rows make 24, the row counts passed to PutGlyph.
    EXPECT_TRUE(alp.G1.size() == 36 && alp.G2.size() == 24 && alp.G3.size() == 24);
}

TEST(TemplateRecognizer, AlpheonChain)
{
    Templates t("KAZNOALP");
    const auto& set = t.Set();
    // paint is a plain function pointer, so the lambdas cannot capture and receive the set as an
    // argument.
    struct Case {
        const char* what;
        void (*paint)(Screen&, const k5::TemplateSet&);
        Calls calls;
        const char* trace; // null: none
    };
    const Case cases[] = {
        { "blank", [](Screen&, const k5::TemplateSet&) {}, {}, nullptr },
        { "screen id", [](Screen& s, const k5::TemplateSet& m) { PutGlyph(s, m.G1, 12, 40, 1); },
            { "event", StateWithId(2, 1), StateWithId(2, 1) }, nullptr },
        { "screen id, lower", [](Screen& s, const k5::TemplateSet& m) { PutGlyph(s, m.G1, 12, 47, 1); },
            { StateWithId(2, 1), StateWithId(2, 1) }, nullptr },
        { "modes 1 and 9: the later wins",
            [](Screen& s, const k5::TemplateSet& m) {
                Put(s, m.Mode[0]);
                Put(s, m.Mode[8]);
            },
            { "event", StateWithId(1), "event", StateWithId(1) }, nullptr },
        { "mode 9 alone marks nothing",
            [](Screen& s, const k5::TemplateSet& m) {
                // MuteOn alone brings one event, so the event expected here is the mute one: mode
                // 9 adds the state report but does not keep the chain from reaching the mute test.
                Put(s, m.Mode[8]);
                Put(s, m.MuteOn);
            },
            { "event", StateWithId(1) }, "Mute on" },
        { "mode 5", [](Screen& s, const k5::TemplateSet& m) { Put(s, m.Mode[4]); },
            { "event", StateWithId(2), "event", StateWithId(2) }, nullptr },
        { "climate",
            [](Screen& s, const k5::TemplateSet&) {
                std::fill_n(s.begin() + 2 * kColumns + 1, 30, 0xFF);
                s[3 * kColumns] = 0x20;
                s[4 * kColumns] = 0x20;
                s[4 * kColumns + 11] = 0x80;
            },
            { "climate" }, "AHU Data" },
        { "title change",
            [](Screen& s, const k5::TemplateSet&) {
                std::fill_n(s.begin() + 2 * kColumns + 1, 30, 0xFF);
                // The one byte that differs from the climate screen above; it turns the climate
                // call into a title event.
                s[2 * kColumns] = 0x3F;
                s[3 * kColumns] = 0x20;
                s[4 * kColumns] = 0x20;
                s[4 * kColumns + 11] = 0x80;
            },
            { "event" }, "CD Title Change or radio tune" },
        { "radio contents",
            [](Screen& s, const k5::TemplateSet& m) {
                // Rows 2 and 3 start as in the climate case, but the row 4 bytes are left out and
                // the template is painted instead. The result is a trace without a host call.
                std::fill_n(s.begin() + 2 * kColumns + 1, 30, 0xFF);
                s[3 * kColumns] = 0x20;
                Put(s, m.RadioContents);
            },
            {}, "Radio contents update." },
        { "volume goes on to mute off",
            [](Screen& s, const k5::TemplateSet& m) {
                s[44 * kColumns + 8] = 0x3F;
                // Fills columns 9 to 23 of row 44, next to the 3f in column 8.
                std::fill_n(s.begin() + 44 * kColumns + 9, 15, 0xFF);
                s[45 * kColumns + 8] = 0x3F;
                s[45 * kColumns + 23] = 0x01;
                Put(s, m.MuteOff);
            },
            { "event", "event" }, "Mute off" },
        { "radio tune", [](Screen& s, const k5::TemplateSet& m) { PutGlyph(s, m.G2, 8, 53, 1); }, { "event", "event" },
            "Radio Tune" },
        { "radio tune, row 58 not clear",
            [](Screen& s, const k5::TemplateSet& m) {
                PutGlyph(s, m.G3, 8, 58, 1);
                // The glyph takes columns 1 to 3, so this byte leaves it intact and tests only the
                // condition on the rest of row 58.
                s[58 * kColumns + 28] = 1;
            },
            {}, nullptr },
        { "check line", [](Screen& s, const k5::TemplateSet& m) { Put(s, m.MuteCheckLine); }, { "event" },
            "Check Mute On For Checking Line" },
        { "USB B", [](Screen& s, const k5::TemplateSet& m) { Put(s, m.UsbB); }, { "event" }, "USB operation." },
        { "title text 3", [](Screen& s, const k5::TemplateSet& m) { Put(s, m.Title[2]); }, { "event" }, nullptr },
    };
    for (const Case& c : cases) {
        // Made anew for each case, as is the run, so neither traces nor latches leak from one case
        // to the next.
        TraceRecorder traces;
        TemplateRun run(k5::ETemplateBuild::Alpheon, set);
        Screen s = Blank();
        c.paint(s, set);
        EXPECT_EQ(run.Screen(s), c.calls) << c.what;
        // The total is checked as well as the text, so an extra trace fails the case.
        EXPECT_EQ(traces.lines().size(), c.trace ? 1u : 0u) << c.what;
        if (c.trace) {
            EXPECT_EQ(traces.count(c.trace), 1) << c.what;
        }
        // The volume case sends an event but must leave no trace of its own.
        EXPECT_EQ(traces.count("Volume Change"), 0) << c.what;
    }
}

TEST(TemplateRecognizer, AlpheonLengthZeroAndStatusReset)
{
    Templates t("KAZNOALP");
    TemplateRun run(k5::ETemplateBuild::Alpheon, t.Set());
    Screen s = Blank();
    // MuteOn is there as a witness: had the chain run, its event and trace would show. The calls
    // expected are those of the screen id alone.
    Put(s, t.Set().MuteOn);
    PutGlyph(s, t.Set().G1, 12, 40, 1);
    // Length 0: no chain, but the title and screen-id tests read the buffer.
    EXPECT_EQ(run.Screen(s, 0), (Calls { "event", StateWithId(2, 1), StateWithId(2, 1) }));
    run.Recognizer().StatusReset(run.Report());
    EXPECT_EQ(run.Report().Take(), Calls { StateWithId(0, 1) });
    run.Recognizer().StatusReset(run.Report());
    // A second reset reports state 0 again and keeps id 1. The Lacetti build differs: it stays
    // silent when the state is already 0.
    EXPECT_EQ(run.Report().Take(), Calls { StateWithId(0, 1) });
    // The shipped set never matches the ungathered templates.
    TemplateRun shipped(k5::ETemplateBuild::Alpheon, k5::screens::TemplateSetOf("KAZNOALP"));
    // These bytes give four calls with the filled set, but the shipped set has no bytes for this
    // template and so finds nothing.
    Screen modes = Blank();
    Put(modes, t.Set().Mode[4]);
    EXPECT_EQ(shipped.Screen(modes), Calls {});
}

// One run serves the whole test, so each step relies on the state and latches left by those before
// it. Reordering the steps changes the expected calls.
TEST(TemplateRecognizer, LacettiLatchesAndRadioTune)
{
    Templates t("KAZNOLCT");
    const auto& set = t.Set();
    TraceRecorder traces;
    TemplateRun run(k5::ETemplateBuild::Lacetti, set);
    // The screen is blank each time but the recogniser is not, so differences between steps come
    // from what it remembers.
    auto with = [&](auto paint) {
        Screen s = Blank();
        paint(s);
        return run.Screen(s);
    };
    // Scan test 2: its event, its latched state, the scan's report and event,
    // then OnScreenData's own report.
    EXPECT_EQ(
        with([&](Screen& s) { Put(s, set.Mode[1]); }), (Calls { "event", StateWithId(4), "event", StateWithId(4) }));
    // The top-left icon from state 4: state 1, reported once by OnScreenData.
    EXPECT_EQ(with([&](Screen& s) { Put(s, set.TopLeftIcon); }), Calls { StateWithId(1) });
    EXPECT_EQ(
        with([&](Screen& s) { Put(s, set.Mode[0]); }), (Calls { "event", StateWithId(3), "event", StateWithId(3) }));
    // Latched: the icon changes nothing now.
    EXPECT_EQ(with([&](Screen& s) { Put(s, set.TopLeftIcon); }), Calls {});
    // Scan 6, then scan 1 again (its latch is set: the scan alone changes it).
    EXPECT_EQ(with([&](Screen& s) { Put(s, set.Mode[6]); }), (Calls { StateWithId(6), "event", StateWithId(6) }));
    EXPECT_EQ(
        with([&](Screen& s) { Put(s, set.Mode[0]); }), (Calls { "event", StateWithId(3), "event", StateWithId(3) }));
    // Radio tune sets the state from the glyph, without an event when row 58
    // is not clear.
    EXPECT_EQ(with([&](Screen& s) {
        // G3 stands for state 4 and G2, further down, for state 3.
        PutGlyph(s, set.G3, 8, 53, 1);
        s[58 * kColumns + 30] = 1;
    }),
        Calls { StateWithId(4) });
    EXPECT_EQ(with([&](Screen& s) { PutGlyph(s, set.G2, 8, 58, 1); }), (Calls { "event", "event", StateWithId(3) }));
    // Length 0: only the pending report and nothing read.
    run.Recognizer().SetState(5);
    // With a nonzero length this screen would bring state 4 and events, so the lone state 5 shows
    // that the buffer was not read.
    Screen icon = Blank();
    Put(icon, set.Mode[1]);
    EXPECT_EQ(run.Screen(icon, 0), Calls { StateWithId(5) });
    EXPECT_EQ(traces.lines().size(), 0u);
    // Status reset only from a state other than 0.
    run.Recognizer().StatusReset(run.Report());
    run.Recognizer().StatusReset(run.Report());
    // Both resets land in one list, so a report from the second would appear as an extra entry.
    EXPECT_EQ(run.Report().Take(), Calls { StateWithId(0) });
}

TEST(TemplateRecognizer, LacettiChainForms)
{
    Templates t("KAZNOLCT");
    struct Case {
        const char* what;
        void (*paint)(Screen&, const k5::TemplateSet&);
        // Passed on as OnScreenData's table argument; the lower icon 2 case turns it off and
        // expects silence.
        bool table;
        Calls calls;
    };
    const Case cases[] = {
        { "climate, first form",
            [](Screen& s, const k5::TemplateSet&) {
                FirstTopForm(s);
                // This byte and the next are all that separates the climate screen from the title
                // case below.
                s[2 * kColumns + 31] = 0x08;
                s[3 * kColumns + 11] = 0x80;
            },
            true, { "climate" } },
        { "title, first form", [](Screen& s, const k5::TemplateSet&) { FirstTopForm(s); }, true, { "event" } },
        { "climate, second form",
            [](Screen& s, const k5::TemplateSet&) {
                std::fill_n(s.begin() + 2 * kColumns + 1, 30, 0xFF);
                s[2 * kColumns] = 0x3F;
                s[2 * kColumns + 31] = 0xE0;
                s[3 * kColumns] = 0x20;
                s[3 * kColumns + 31] = 0x20;
                s[4 * kColumns + 11] = 0x80;
                s[4 * kColumns + 20] = 0x02;
            },
            true, { "climate" } },
        { "lower icon 1", [](Screen& s, const k5::TemplateSet& m) { Put(s, m.LowerIcon[0]); }, true,
            { StateWithId(6) } },
        { "lower icon 2 without a table", [](Screen& s, const k5::TemplateSet& m) { Put(s, m.LowerIcon[1]); }, false,
            {} },
        { "mode 5 is scan test 4", [](Screen& s, const k5::TemplateSet& m) { Put(s, m.Mode[4]); }, true,
            { "event", StateWithId(2), "event", StateWithId(2) } },
        { "mode 4 is not in this scan", [](Screen& s, const k5::TemplateSet& m) { Put(s, m.Mode[3]); }, true, {} },
        { "screen id", [](Screen& s, const k5::TemplateSet& m) { PutGlyph(s, m.G1, 12, 47, 1); }, true,
            { StateWithId(2, 1), StateWithId(2, 1) } },
    };
    for (const Case& c : cases) {
        // A fresh run per case, because a latch set by one icon or mode could silence a later one.
        TemplateRun run(k5::ETemplateBuild::Lacetti, t.Set());
        Screen s = Blank();
        c.paint(s, t.Set());
        EXPECT_EQ(run.Screen(s, 1, c.table), c.calls) << c.what;
    }
}

}

namespace {

// The context object behind the callback table. It logs in the recorder's text form, so
// StateWithId serves both.
struct HostA {
    std::vector<std::string> calls;
};

k5::K5CallbackTableA TableA()
{
    // Zeroed first, so entries not assigned below stay null.
    k5::K5CallbackTableA table {};
    // The lambdas capture nothing, so they convert to plain function pointers; the host arrives
    // through the context pointer given to Set.
    table.OnScreenState = [](void* c, int state, const WCHAR*, int id) {
        static_cast<HostA*>(c)->calls.push_back(StateWithId(state, id));
        return 0;
    };
    table.OnClimateScreen = [](void* c) {
        static_cast<HostA*>(c)->calls.push_back("climate");
        return 0;
    };
    table.OnScreenEvent = [](void* c) {
        static_cast<HostA*>(c)->calls.push_back("event");
        return 0;
    };
    return table;
}

// The layout-A main object's side: the shipped templates, the host's table.
TEST(TemplateRecognizer, LayoutAThroughTheHostTable)
{
    HostA host;
    const auto table = TableA();
    CCallbackBinding<k5::K5CallbackTableA> callbacks;
    // The table and host are declared before the binding and so outlive it.
    callbacks.Set(&table, &host);
    auto record = std::make_unique<k5::ScreenDataALP>();
    Screen s = Blank();
    Put(s, k5::screens::TemplateSetOf("KAZNOALP").MuteOn);
    std::copy(s.begin(), s.end(), record->Screen);
    // Set once and kept: the KAZNOLCT part below replaces only the screen bytes.
    record->ScreenLength = 4608;
    {
        TraceRecorder traces;
        CK5TemplateRecognition<KAZNOALPProfile> alpheon;
        alpheon.OnScreenData(record.get(), callbacks);
        EXPECT_EQ(host.calls, Calls { "event" });
        EXPECT_EQ(traces.count("Mute on"), 1);
        alpheon.StatusReset(callbacks);
        // After the reset the last call is state 0 with id 0.
        EXPECT_EQ(host.calls.back(), StateWithId(0));
    }
    // KAZNOLCT's top-left icon: once per load, and only for a registered host.
    host.calls.clear();
    s = Blank();
    Put(s, k5::screens::TemplateSetOf("KAZNOLCT").TopLeftIcon);
    std::copy(s.begin(), s.end(), record->Screen);
    // Never given a table, so it stands for a host that has not registered.
    CCallbackBinding<k5::K5CallbackTableA> none;
    CK5TemplateRecognition<KAZNOLCTProfile> unheard;
    unheard.OnScreenData(record.get(), none);
    // The state stays at its starting -1 and the latch is not spent, which is why the next object
    // can still report the icon.
    EXPECT_EQ(unheard.Recognizer().State(), -1);
    CK5TemplateRecognition<KAZNOLCTProfile> first;
    first.OnScreenData(record.get(), callbacks);
    EXPECT_EQ(host.calls, Calls { StateWithId(1) });
    first.ResendRequested();
    EXPECT_EQ(first.Recognizer().State(), 0);
    CK5TemplateRecognition<KAZNOLCTProfile> second;
    second.OnScreenData(record.get(), callbacks);
    // A new object sees the same icon and does nothing, so the latch outlives the objects. The
    // order unheard, first, second therefore matters.
    EXPECT_EQ(second.Recognizer().State(), -1);
}

}
