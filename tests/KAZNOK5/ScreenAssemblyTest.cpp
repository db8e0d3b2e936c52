// Screen reassembly: the edge cases per limit set, the wrong-total mend, a
// segment 0 that always starts a screen, one rate-bound trace line per
// dropped screen, and a seeded round trip through the simulator's encoder.
#include "KAZNOK5/Main/LCTDisplayDB.h"
#include "tests/KAZNOK5/K5RecordingListener.h"
#include "tests/support/TestSupport.h"
#include "tools/velka-sim/ModuleTexts.h"
#include "tools/velka-sim/ProfileK5.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Builds one segment message. With `announced` left at -1 the header announces the true coded
// size; another value makes the header disagree with the bytes that follow.
Bytes Segment(int index, const Bytes& coded, int total, int announced = -1)
{
    return velka::sim::ScreenSegment(index, announced < 0 ? static_cast<int>(coded.size()) : announced, total, coded);
}

// The clock read through FakeTick, shared by the tests in this file. A test that moves it must set
// it back to 5000, or later tests start at another time.
DWORD g_now = 5000;
DWORD FakeTick() { return g_now; }

template <class Profile>
struct Screens {
    using Screen = typename Profile::Screen;
    // Declared ahead of `db` because members are built in declaration order and `db` is handed
    // this object. Messages go in through `db`, and the tests then read Expected() and Gathered()
    // here.
    CK5ScreenAssembly<typename Profile::Limits> assembly { &FakeTick };
    CLCTDisplayDB<Profile> db { assembly };
    velka::test::K5RecordingListener<Profile> listener;
    Screens() { db.SetListener(&listener); }

    void Send(const Bytes& payload) { db.OnMessage(0x6000, payload.data(), static_cast<int>(payload.size())); }
    // Four segments of the given coded lengths (filler 'A'), total as given.
    void SendScreen(
        std::initializer_list<int> lengths, int total = -1, std::initializer_list<int> order = { 0, 1, 2, 3 })
    {
        // The default total counts each length after the cut to kSegmentMax, so an overlong
        // segment still gets a total that fits. It covers the whole list even when `order` sends
        // fewer: lengths 1, 2, 1, 1 in the order 0, 1, 0 announce 5.
        int sum = 0;
        for (int l : lengths)
            sum += std::min(l, Profile::Limits::kSegmentMax);
        std::vector<int> sizes(lengths);
        for (int index : order)
            Send(Segment(index, Bytes(static_cast<std::size_t>(sizes[static_cast<std::size_t>(index)]), 'A'),
                total < 0 ? sum : total));
    }
};

TEST(K5ScreenAssembly, RunLengthCases)
{
    struct Case {
        Bytes coded, decoded;
    };
    // 0x7E opens a run of a value byte and a count byte, so 7E 41 05 gives five 0x41. A doubled
    // 0x7E is one literal 0x7E, a count of 0 gives nothing, and a run that the data end cuts short
    // is dropped while the 0x43 before it stays.
    const Case cases[] = {
        { { 0x41, 0x7E, 0x7E, 0x42 }, { 0x41, 0x7E, 0x42 } },
        { { 0x7E, 0x41, 0x05 }, Bytes(5, 0x41) },
        { { 0x7E, 0x41, 0x00 }, {} },
        { { 0x43, 0x7E }, { 0x43 } },
        { { 0x43, 0x7E, 0x41 }, { 0x43 } },
    };
    for (const auto& c : cases) {
        Screens<KAZNOK5Profile> s;
        const int n = static_cast<int>(c.coded.size());
        // All coded bytes travel in segment 0. The other three are empty but still needed, since a
        // screen is delivered only after its fourth segment.
        s.Send(Segment(0, c.coded, n));
        for (int i = 1; i < 4; ++i)
            s.Send(Segment(i, {}, n));
        ASSERT_EQ(s.listener.screens.size(), 1u);
        const auto& screen = s.db.GetScreen();
        EXPECT_EQ(Bytes(screen.Screen, screen.Screen + c.decoded.size()), c.decoded);
        // The byte after the decoded part must still be 0, which shows that nothing spilled over.
        // For the zero-count case that is the very first byte of the screen.
        EXPECT_EQ(screen.Screen[c.decoded.size()], 0);
    }
}

TEST(K5ScreenAssembly, RunCutAtD)
{
    Screens<KAZNOALPProfile> s;
    Bytes coded;
    // 20 runs of 255 are asked with only 60 coded bytes. 18 runs give 4590 bytes, the 19th may add
    // just 18 to reach 4608, and the 20th must add nothing.
    for (int i = 0; i < 20; ++i)
        coded.insert(coded.end(), { 0x7E, 0x55, 0xFF }); // 5100 bytes asked
    s.Send(Segment(0, coded, 60));
    for (int i = 1; i < 4; ++i)
        s.Send(Segment(i, {}, 60));
    const auto& screen = s.db.GetScreen();
    EXPECT_EQ(screen.Screen[4607], 0x55);
    // Using `sizeof` as the element count holds because the elements are single bytes.
    for (int i = 4608; i < static_cast<int>(sizeof screen.Screen); ++i)
        ASSERT_EQ(screen.Screen[i], 0) << i;
}

// Runs the same edge cases against one profile, with every length derived from its limits: S per
// segment, B for the gathered coded bytes, D for the decoded screen. Each block builds its own
// Screens, so no half-gathered screen leaks into the next case.
template <class Profile>
void ExpectLimits()
{
    constexpr int S = Profile::Limits::kSegmentMax;
    constexpr int B = Profile::Limits::kBufferSize;
    constexpr int D = Profile::Limits::kDecodedMax;
    {
        Screens<Profile> s; // an exact fit to B is too much
        // Where four full segments stay below B the buffer cannot be filled this way, so the case
        // is left out for that profile.
        if (4 * S >= B) {
            s.SendScreen({ S, S, S, S });
            EXPECT_TRUE(s.listener.screens.empty());
            // One coded byte less than the refused screen must pass. The filler decodes one to
            // one, and the listener still gets only D bytes because the decoder stops there.
            s.SendScreen({ S, S, S - 1, S });
            ASSERT_EQ(s.listener.lengths.size(), 1u);
            EXPECT_EQ(s.listener.lengths[0], D);
        }
    }
    {
        Screens<Profile> s; // a segment longer than S gives S
        // The first segment counts as S, not S + 5, so the gathered sum is S + 1 + 1 + 1 and
        // matches the total S + 3.
        s.SendScreen({ S + 5, 1, 1, 1 }, S + 3);
        ASSERT_EQ(s.listener.lengths.size(), 1u);
        EXPECT_EQ(s.listener.lengths[0], std::min(S + 3, D));
    }
    {
        Screens<Profile> s; // out of order, then a good screen
        s.Send(Segment(0, { 1 }, 4));
        // Segment 1 was due, so this drops the screen at once and Expected() falls back to 0. The
        // good screen below then starts without any reset call.
        s.Send(Segment(2, { 1 }, 4));
        EXPECT_EQ(s.assembly.Expected(), 0);
        s.SendScreen({ 1, 1, 1, 1 });
        EXPECT_EQ(s.listener.screens.size(), 1u);
    }
    {
        Screens<Profile> s; // 0, 1, 0: the second 0 starts a new screen
        s.SendScreen({ 1, 2, 1, 1 }, -1, { 0, 1, 0 });
        EXPECT_EQ(s.assembly.Expected(), 1);
        // Only the byte of the second segment 0 counts. Had the first two segments been kept, this
        // would be 1 + 2 + 1 = 4.
        EXPECT_EQ(s.assembly.Gathered(), 1);
    }
    {
        Screens<Profile> s; // a wrong total loses only its own screen
        // 8 bytes are gathered against 9 announced. The two good screens that follow show that no
        // leftover count spoils the next total.
        s.SendScreen({ 2, 2, 2, 2 }, 9);
        EXPECT_EQ(s.assembly.Expected(), 0);
        s.SendScreen({ 2, 2, 2, 2 });
        s.SendScreen({ 2, 2, 2, 2 });
        EXPECT_EQ(s.listener.screens.size(), 2u);
    }
    {
        Screens<Profile> s; // fewer bytes than announced: dropped
        s.Send(Segment(0, { 1 }, 4));
        // One byte comes where the header announces 3.
        s.Send(Segment(1, { 1 }, 4, 3));
        EXPECT_EQ(s.assembly.Expected(), 0);
        // Too short to hold a header, so it must be refused before any header field is used.
        s.Send(Bytes { 0, 0, 0 });
        EXPECT_EQ(s.assembly.Expected(), 0);
    }
}

TEST(K5ScreenAssembly, EdgeCasesPerLimitSet)
{
    ExpectLimits<KAZNOALPProfile>();
    ExpectLimits<KAZNOK7LProfile>();
    ExpectLimits<KAZNOYFLProfile>();
    ExpectLimits<KAZNOK5Profile>();
    ExpectLimits<KAZNORAYCProfile>();
}

// Segments as sent: a screen's letter fills its coded bytes, so the decoded
// screen names the screen that got through.
struct Sent {
    // The cases below fill these fields by position, so a new field belongs at the end, with a
    // default that leaves existing entries unchanged.
    char screen;
    int index;
    int bytes = 2; // coded bytes in the segment
    // 8 is four segments of the default 2 bytes, which makes a plain run of segments 0 to 3 a good
    // screen.
    int total = 8; // announced total
    int announced = -1; // announced length when it differs from `bytes`
    int length = -1; // message length when cut before its header ends
};

Bytes Message(const Sent& sent)
{
    Bytes message = Segment(sent.index, Bytes(static_cast<std::size_t>(sent.bytes), static_cast<BYTE>(sent.screen)),
        sent.total, sent.announced);
    // Cut after the message is built, so the header bytes that remain are genuine and only the
    // length is wrong.
    if (sent.length >= 0)
        message.resize(static_cast<std::size_t>(sent.length));
    return message;
}

std::vector<Sent> Whole(char screen) { return { { screen, 0 }, { screen, 1 }, { screen, 2 }, { screen, 3 } }; }

std::vector<Sent> Join(std::initializer_list<std::vector<Sent>> parts)
{
    std::vector<Sent> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Every way to lose a screen loses only that one, and says why in one line.
TEST(K5ScreenAssembly, DroppedScreensLoseOnlyThemselvesAndAreTracedOnce)
{
    constexpr int S = KAZNOK5Profile::Limits::kSegmentMax;
    struct Case {
        const char* name;
        std::vector<Sent> sent;
        std::string delivered; // the screens that reached OnScreenData
        std::vector<std::string> traced; // the reasons, in order
    };
    // What is left of a screen already dropped adds no second line: in "out of order" segment 3
    // also comes while 0 is expected, yet only segment 2 is named. A segment 4 after a delivered
    // screen does get its own line. In "wrong total" just the last segment carries the 9.
    const Case cases[] = {
        { "whole screens", Join({ Whole('A'), Whole('B') }), "AB", {} },
        { "cut off after two segments", Join({ { { 'A', 0 }, { 'A', 1 } }, Whole('B'), Whole('C') }), "BC",
            { "cut off after segment 1 by a new screen" } },
        { "cut off after three segments", Join({ { { 'A', 0 }, { 'A', 1 }, { 'A', 2 } }, Whole('B') }), "B",
            { "cut off after segment 2 by a new screen" } },
        { "cut off after one segment", Join({ { { 'A', 0 } }, Whole('B') }), "B",
            { "cut off after segment 0 by a new screen" } },
        { "out of order", Join({ { { 'A', 0 }, { 'A', 2 }, { 'A', 3 } }, Whole('B') }), "B",
            { "segment 2 came while 1 was expected" } },
        { "no segment 0", Join({ { { 'A', 1 }, { 'A', 2 }, { 'A', 3 } }, Whole('B') }), "B",
            { "segment 1 came while 0 was expected" } },
        { "a fifth segment", Join({ Whole('A'), { { 'A', 4 } }, Whole('B') }), "AB",
            { "segment 4 came while 0 was expected" } },
        { "wrong total", Join({ { { 'A', 0 }, { 'A', 1 }, { 'A', 2 }, { 'A', 3, 2, 9 } }, Whole('B') }), "B",
            { "total 9 announced, 8 gathered" } },
        { "short", Join({ { { 'A', 0 }, { 'A', 1, 1, 8, 3 }, { 'A', 2 }, { 'A', 3 } }, Whole('B') }), "B",
            { "segment 1 announces 3 bytes, 1 came" } },
        { "no header", Join({ { { 'A', 0 }, { 'A', 1, 2, 8, -1, 3 }, { 'A', 2 } }, Whole('B') }), "B",
            { "a segment of 3 bytes has no header" } },
        { "a short segment 0 cuts off and is dropped",
            Join({ { { 'A', 0 }, { 'A', 1 }, { 'B', 0, 1, 8, 2 }, { 'B', 1 } }, Whole('C') }), "C",
            { "cut off after segment 1 by a new screen", "segment 0 announces 2 bytes, 1 came" } },
        { "over the buffer",
            Join({ { { 'A', 0, S, 4 * S }, { 'A', 1, S, 4 * S }, { 'A', 2, S, 4 * S } }, { { 'A', 3, S, 4 * S } },
                Whole('B') }),
            "B", { "segment 3 would fill the 11892-byte buffer" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        velka::test::TraceRecorder trace;
        Screens<KAZNOK5Profile> s;
        std::string delivered;
        for (const Sent& sent : c.sent) {
            // A delivery shows as growth of the listener's list. The first decoded byte is then
            // the letter of the screen that got through.
            const std::size_t before = s.listener.screens.size();
            s.Send(Message(sent));
            if (s.listener.screens.size() != before)
                delivered.push_back(static_cast<char>(s.db.GetScreen().Screen[0]));
        }
        EXPECT_EQ(delivered, c.delivered);
        std::vector<std::string> traced;
        for (const std::string& line : trace.lines())
            traced.push_back(line);
        // Must be an ASSERT: the loop below indexes both lists with one counter.
        ASSERT_EQ(traced.size(), c.traced.size()) << ::testing::PrintToString(traced);
        for (std::size_t i = 0; i < traced.size(); ++i) {
            EXPECT_NE(traced[i].find("SB_LCT_DB : Screen dropped: " + c.traced[i] + "."), std::string::npos)
                << traced[i];
        }
    }
}

// A flood of bad screens: five lines a second, then one that counts the rest.
TEST(K5ScreenAssembly, DropTracesAreBoundedBySecond)
{
    velka::test::TraceRecorder trace;
    Screens<KAZNOK5Profile> s;
    // The 20 rounds end at 0xFFFFFFC8, and adding 1000 wraps the clock to 944. Only an unsigned
    // difference, 944 - 0xFFFFFF00 = 1200, still shows that the second is over.
    g_now = 0xFFFFFF00u; // across the counter's wrap
    for (int i = 0; i < 20; ++i) {
        // Segment 0 followed by segment 2 makes one dropped screen, so the loop drops 20 within
        // 200 ticks: 5 are traced and 15 counted.
        s.Send(Message({ 'A', 0 }));
        s.Send(Message({ 'A', 2 }));
        g_now += 10;
    }
    EXPECT_EQ(trace.count("Screen dropped"), 5);
    EXPECT_EQ(trace.count("not traced"), 0);
    g_now += 1000;
    // This screen is good, so the line with the count must come without a further drop to set it
    // off.
    for (const Sent& sent : Whole('B'))
        s.Send(Message(sent));
    EXPECT_EQ(s.listener.screens.size(), 1u);
    EXPECT_EQ(trace.count("SB_LCT_DB : 15 more dropped screens were not traced."), 1);
    // The count opens the next second: four more lines in it.
    for (int i = 0; i < 6; ++i) {
        s.Send(Message({ 'A', 0 }));
        s.Send(Message({ 'A', 2 }));
    }
    // 5 from the first second and 4 from this one; the line with the count used up one of the
    // five. The last 2 of the 6 drops stay untraced, as no later message closes this second.
    EXPECT_EQ(trace.count("Screen dropped"), 9);
    EXPECT_EQ(trace.lines().size(), 10u);
    g_now = 5000;
}

// The same 4000 coded bytes come out whole in one build and cut to 3458 in the other, so the
// decoded limit has to come from the profile.
TEST(K5ScreenAssembly, FourThousandBytesByBuild)
{
    Screens<KAZNOALPProfile> alp;
    alp.SendScreen({ 1000, 1000, 1000, 1000 });
    EXPECT_EQ(alp.listener.lengths, std::vector<int> { 4000 });
    Screens<KAZNOK7LProfile> k7l;
    k7l.SendScreen({ 1000, 1000, 1000, 1000 });
    EXPECT_EQ(k7l.listener.lengths, std::vector<int> { 3458 });
}

TEST(K5ScreenAssembly, SeededRoundTripWithTheSimulatorsEncoder)
{
    // A fixed seed gives the same screens on every run. One generator serves all rounds, so a
    // failing round can be repeated only by running those before it.
    std::mt19937 random(20);
    for (int round = 0; round < 50; ++round) {
        Screens<KAZNOK5Profile> s;
        Bytes pixels(KAZNOK5Profile::Limits::kDecodedMax);
        for (std::size_t i = 0; i < pixels.size();) {
            // Makes 0x7E far more frequent than chance would, to exercise the doubled form.
            const BYTE value = static_cast<BYTE>(random() % 8 == 0 ? 0x7E : random() % 256);
            // '~' is coded doubled: keep it single so the screen codes within D.
            const std::size_t run = value == 0x7E ? 1 : std::min<std::size_t>(1 + random() % 40, pixels.size() - i);
            std::fill_n(pixels.begin() + static_cast<long>(i), run, value);
            i += run;
        }
        const Bytes coded = velka::sim::RunLengthEncode(pixels.data(), pixels.size(), true);
        ASSERT_LE(coded.size(), static_cast<std::size_t>(KAZNOK5Profile::Limits::kDecodedMax));
        // Rounded up so that four parts cover everything: 10 bytes go as 3, 3, 3, 1. With 5 bytes
        // the parts are 2, 2, 1, 0, and the clamps below keep the last one from starting past the
        // end. The cuts ignore run borders, so a run may be split between two segments.
        const std::size_t quarter = (coded.size() + 3) / 4;
        for (int i = 0; i < 4; ++i) {
            const std::size_t from = std::min(coded.size(), quarter * static_cast<std::size_t>(i));
            const std::size_t to = std::min(coded.size(), from + quarter);
            s.Send(Segment(i, Bytes(coded.begin() + static_cast<long>(from), coded.begin() + static_cast<long>(to)),
                static_cast<int>(coded.size())));
        }
        ASSERT_EQ(s.listener.screens.size(), 1u);
        const auto& screen = s.db.GetScreen();
        EXPECT_EQ(Bytes(screen.Screen, screen.Screen + pixels.size()), pixels) << round;
        // Guard bytes past D are never written.
        for (std::size_t i = pixels.size(); i < sizeof screen.Screen; ++i)
            ASSERT_EQ(screen.Screen[i], 0);
        for (BYTE b : screen.Tail)
            ASSERT_EQ(b, 0);
    }
}

}
