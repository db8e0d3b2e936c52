// The 0x3480 assembly both K7 generations share: when a record completes,
// what a lost first frame or a short declared length does, and that the
// count never wraps.
#include "CECommonFiles/Decode/MultiFrameAssembly.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using velka::test::TraceRecorder;
using Frame = std::vector<BYTE>;

// Drives AssembleMultiFrame and records what its two callbacks see: how often a first frame opened
// a text and which records were offered. The answer field is what the record callback returns, so
// a test can change it between frames.
struct Assembler {
    MultiFrameBuffer buffer;
    EMultiFrameRecord answer { EMultiFrameRecord::Taken };
    int firsts { 0 };
    std::vector<std::string> records;

    void Feed(const Frame& frame)
    {
        ASSERT_EQ(frame.size(), static_cast<std::size_t>(kMultiFrameBytes));
        AssembleMultiFrame(
            buffer, frame.data(), [this] { ++firsts; },
            [this](const BYTE* data, int length) {
                // The bytes are copied, so later frames that reuse the buffer cannot change a
                // stored record.
                records.emplace_back(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
                return answer;
            });
    }
};

// A first frame is 0x10, the declared length and six text bytes, so the length must fit in one
// byte.
Frame First(int length, const char* six)
{
    return { 0x10, static_cast<BYTE>(length), BYTE(six[0]), BYTE(six[1]), BYTE(six[2]), BYTE(six[3]), BYTE(six[4]),
        BYTE(six[5]) };
}
// A consecutive frame is 0x21 and seven text bytes. The leading byte stays 0x21 in every frame, so
// these tests do not depend on a sequence number that advances.
Frame Next(const char* seven)
{
    Frame frame(kMultiFrameBytes, 0x21);
    std::copy(seven, seven + kMultiFrameBytes - 1, frame.begin() + 1);
    return frame;
}

TEST(MultiFrameAssembly, DeclaredLengthsCompleteWhereTheirLastByteLies)
{
    struct Case {
        int length;
        std::vector<Frame> frames;
        std::vector<std::string> records; // after each frame, the records so far
    };
    // Length 13 is 6 + 7 bytes and ends with its second frame. Length 10 needs four of the next
    // seven, so "XYZ" is dropped. Lengths below 6 give one trace and no record.
    const Case cases[] = {
        { 13, { First(13, "abcdef"), Next("ghijklm") }, { "abcdefghijklm" } },
        { 10, { First(10, "abcdef"), Next("ghijXYZ"), Next("1234567") }, { "abcdefghij" } },
        { 6, { First(6, "abcdef"), Next("XYZXYZX") }, { "abcdef" } },
        { 5, { First(5, "abcdef"), Next("XYZXYZX"), Next("XYZXYZX") }, {} },
        { 0, { First(0, "abcdef"), Next("XYZXYZX") }, {} },
    };
    for (const Case& c : cases) {
        TraceRecorder traces;
        Assembler assembler;
        for (const Frame& frame : c.frames)
            assembler.Feed(frame);
        EXPECT_EQ(assembler.records, c.records) << c.length;
        EXPECT_EQ(assembler.firsts, 1) << c.length;
        EXPECT_EQ(traces.count("MULTIFRAME"), c.length < 6 ? 1 : 0) << c.length;
    }
}

TEST(MultiFrameAssembly, ConsecutiveFramesWithoutAFirstAreDropped)
{
    Assembler assembler;
    // 600 frames carry 4200 bytes, far more than a one-byte length can declare.
    for (int i = 0; i < 600; ++i)
        assembler.Feed(Next("\x81\xFF\x7F\xFF\x23\x30\x10"));
    EXPECT_TRUE(assembler.records.empty()) << "no empty record for a text that was never opened";
    assembler.Feed(First(13, "abcdef"));
    assembler.Feed(Next("ghijklm"));
    assembler.Feed(Next("nopqrst"));
    EXPECT_EQ(assembler.records, std::vector<std::string> { "abcdefghijklm" })
        << "after a taken record the next consecutive frame finds no open text";
}

TEST(MultiFrameAssembly, CountStopsAtTheLongestLength)
{
    Assembler assembler;
    assembler.Feed(First(255, "abcdef"));
    // The first frame brings 6 bytes and 35 more bring the count to 251; the 36th adds the last 4
    // of its 255. The other 264 frames must change nothing.
    for (int i = 0; i < 300; ++i) {
        assembler.Feed(Next("xxxxxxx"));
        ASSERT_LE(assembler.buffer.Count, 255);
    }
    ASSERT_EQ(assembler.records.size(), 1u);
    EXPECT_EQ(assembler.records[0].size(), 255u);
    EXPECT_EQ(assembler.records[0].substr(0, 7), "abcdefx");
}

TEST(MultiFrameAssembly, AKeptRecordIsOfferedAgainAndNeverGrows)
{
    Assembler assembler;
    assembler.answer = EMultiFrameRecord::Kept;
    assembler.Feed(First(10, "abcdef"));
    // This frame completes the 10 bytes and makes the first offer. The next one offers the same
    // text again, and the third offer is taken, which closes the buffer, so the last frame offers
    // nothing.
    assembler.Feed(Next("ghijXYZ"));
    assembler.Feed(Next("1234567"));
    assembler.answer = EMultiFrameRecord::Taken;
    assembler.Feed(Next("1234567"));
    assembler.Feed(Next("1234567"));
    EXPECT_EQ(assembler.records, (std::vector<std::string> { "abcdefghij", "abcdefghij", "abcdefghij" }));
    EXPECT_FALSE(assembler.buffer.Open);
}

TEST(MultiFrameAssembly, ARefusedRecordDropsTheRestOfItsFrame)
{
    Assembler assembler;
    assembler.answer = EMultiFrameRecord::Refused;
    assembler.Feed(First(8, "abcdef"));
    assembler.Feed(Next("ghXYZXY"));
    EXPECT_EQ(assembler.records, std::vector<std::string> { "abcdefgh" });
    // Six bytes and "gh" make 8. After the refusal the other five bytes of the frame are not
    // stored, so the count stays at 8.
    EXPECT_EQ(assembler.buffer.Count, 8);
}

}
