// Screen reassembly: the edge cases per limit set, the wrong-total mend, and
// a seeded round trip through the simulator's encoder.
#include "KAZNOK5/Main/LCTDisplayDB.h"
#include "tests/KAZNOK5/K5RecordingListener.h"
#include "tools/velka-sim/ModuleTexts.h"
#include "tools/velka-sim/ProfileK5.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

Bytes Segment(int index, const Bytes& coded, int total, int announced = -1)
{
    return velka::sim::ScreenSegment(index, announced < 0 ? static_cast<int>(coded.size()) : announced, total, coded);
}

template <class Profile>
struct Screens {
    using Screen = typename Profile::Screen;
    CK5ScreenAssembly<typename Profile::Limits> assembly;
    CLCTDisplayDB<Profile> db { assembly };
    velka::test::K5RecordingListener<Profile> listener;
    Screens() { db.SetListener(&listener); }

    void Send(const Bytes& payload) { db.OnMessage(0x6000, payload.data(), static_cast<int>(payload.size())); }
    // Four segments of the given coded lengths (filler 'A'), total as given.
    void SendScreen(
        std::initializer_list<int> lengths, int total = -1, std::initializer_list<int> order = { 0, 1, 2, 3 })
    {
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
        s.Send(Segment(0, c.coded, n));
        for (int i = 1; i < 4; ++i)
            s.Send(Segment(i, {}, n));
        ASSERT_EQ(s.listener.screens.size(), 1u);
        const auto& screen = s.db.GetScreen();
        EXPECT_EQ(Bytes(screen.Screen, screen.Screen + c.decoded.size()), c.decoded);
        EXPECT_EQ(screen.Screen[c.decoded.size()], 0);
    }
}

TEST(K5ScreenAssembly, RunCutAtD)
{
    Screens<KAZNOALPProfile> s;
    Bytes coded;
    for (int i = 0; i < 20; ++i)
        coded.insert(coded.end(), { 0x7E, 0x55, 0xFF }); // 5100 bytes asked
    s.Send(Segment(0, coded, 60));
    for (int i = 1; i < 4; ++i)
        s.Send(Segment(i, {}, 60));
    const auto& screen = s.db.GetScreen();
    EXPECT_EQ(screen.Screen[4607], 0x55);
    for (int i = 4608; i < static_cast<int>(sizeof screen.Screen); ++i)
        ASSERT_EQ(screen.Screen[i], 0) << i;
}

template <class Profile>
void ExpectLimits()
{
    constexpr int S = Profile::Limits::kSegmentMax;
    constexpr int B = Profile::Limits::kBufferSize;
    constexpr int D = Profile::Limits::kDecodedMax;
    {
        Screens<Profile> s; // an exact fit to B is too much
        if (4 * S >= B) {
            s.SendScreen({ S, S, S, S });
            EXPECT_TRUE(s.listener.screens.empty());
            s.SendScreen({ S, S, S - 1, S });
            ASSERT_EQ(s.listener.lengths.size(), 1u);
            EXPECT_EQ(s.listener.lengths[0], D);
        }
    }
    {
        Screens<Profile> s; // a segment longer than S gives S
        s.SendScreen({ S + 5, 1, 1, 1 }, S + 3);
        ASSERT_EQ(s.listener.lengths.size(), 1u);
        EXPECT_EQ(s.listener.lengths[0], std::min(S + 3, D));
    }
    {
        Screens<Profile> s; // out of order, then a good screen
        s.Send(Segment(0, { 1 }, 4));
        s.Send(Segment(2, { 1 }, 4));
        EXPECT_EQ(s.assembly.Expected(), 0);
        s.SendScreen({ 1, 1, 1, 1 });
        EXPECT_EQ(s.listener.screens.size(), 1u);
    }
    {
        Screens<Profile> s; // 0, 1, 0: the second 0 resets and is dropped
        s.SendScreen({ 1, 1, 1, 1 }, -1, { 0, 1, 0 });
        EXPECT_EQ(s.assembly.Expected(), 0);
        EXPECT_EQ(s.assembly.Gathered(), 0);
    }
    {
        Screens<Profile> s; // a wrong total loses only its own screen
        s.SendScreen({ 2, 2, 2, 2 }, 9);
        EXPECT_EQ(s.assembly.Expected(), 0);
        s.SendScreen({ 2, 2, 2, 2 });
        s.SendScreen({ 2, 2, 2, 2 });
        EXPECT_EQ(s.listener.screens.size(), 2u);
    }
    {
        Screens<Profile> s; // fewer bytes than announced: dropped
        s.Send(Segment(0, { 1 }, 4));
        s.Send(Segment(1, { 1 }, 4, 3));
        EXPECT_EQ(s.assembly.Expected(), 0);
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
    std::mt19937 random(20);
    for (int round = 0; round < 50; ++round) {
        Screens<KAZNOK5Profile> s;
        Bytes pixels(KAZNOK5Profile::Limits::kDecodedMax);
        for (std::size_t i = 0; i < pixels.size();) {
            const BYTE value = static_cast<BYTE>(random() % 8 == 0 ? 0x7E : random() % 256);
            // '~' is coded doubled: keep it single so the screen codes within D.
            const std::size_t run = value == 0x7E ? 1 : std::min<std::size_t>(1 + random() % 40, pixels.size() - i);
            std::fill_n(pixels.begin() + static_cast<long>(i), run, value);
            i += run;
        }
        const Bytes coded = velka::sim::RunLengthEncode(pixels.data(), pixels.size(), true);
        ASSERT_LE(coded.size(), static_cast<std::size_t>(KAZNOK5Profile::Limits::kDecodedMax));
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
