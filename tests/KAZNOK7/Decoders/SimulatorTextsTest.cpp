// The simulator's multi-message lines: CAN text frames, 422 records and
// picture segments, and that the bridge's own decoders read them back.
#include "KAZNOK7/Main/K7Reassembly.h"
#include "tools/velka-sim/ModuleTexts.h"
#include "tools/velka-sim/Scenario.h"

#include <gtest/gtest.h>

namespace {

using velka::sim::Bytes;

TEST(SimulatorTexts, CanTextFramesCompleteTheirRecord)
{
    // Five bytes fit into the six that a first frame carries. The second frame holds nothing but
    // zeros and is there because the decoder completes a text on a consecutive frame.
    const Bytes record { 0x23, 0x03, 'K', 'I', 'M' };
    const auto frames = velka::sim::CanTextFrames(record);
    ASSERT_EQ(frames.size(), 2u) << "a record that fits the first frame still gets a consecutive one";
    EXPECT_EQ(frames[0], (Bytes { 0x10, 5, 0x23, 0x03, 'K', 'I', 'M', 0 }));
    EXPECT_EQ(frames[1], (Bytes { 0x21, 0, 0, 0, 0, 0, 0, 0 }));

    // 20 bytes fill the frames exactly, 6 + 7 + 7, and no extra frame follows. The consecutive
    // frames count up from 0x21.
    Bytes long_record(20, 'x');
    const auto more = velka::sim::CanTextFrames(long_record);
    ASSERT_EQ(more.size(), 3u);
    EXPECT_EQ(more[2][0], 0x22);
}

TEST(SimulatorTexts, RunLengthRoundTrip)
{
    Bytes pixels;
    // 300 equal pixels need more than one run of 255, and the 0x7E at multiples of 7 has to be
    // escaped. The other values change every nine pixels.
    for (int i = 0; i < 2000; ++i)
        pixels.push_back(static_cast<BYTE>(i < 300 ? 0x11 : i % 7 == 0 ? 0x7E : (i / 9) & 0xFF));
    for (bool runs : { true, false }) {
        const Bytes coded = velka::sim::RunLengthEncode(pixels.data(), pixels.size(), runs);
        // 16 spare bytes let a decoder that produces too much show it in n instead of being cut at
        // the right length.
        Bytes out(pixels.size() + 16, 0xEE);
        const int n = DecodeRunLength(coded.data(), static_cast<int>(coded.size()), static_cast<int>(coded.size()),
            out.data(), static_cast<int>(out.size()));
        EXPECT_EQ(Bytes(out.begin(), out.begin() + n), pixels) << runs;
        // Without runs the doubled 0x7E bytes make the coded data no shorter than the pixels.
        EXPECT_EQ(coded.size() < pixels.size(), runs);
    }
}

TEST(SimulatorTexts, ScenarioLinesBecomeMessages)
{
    velka::sim::Scenario scenario;
    std::vector<std::string> errors;
    const char* text = "cantext 23 03 4B 49 4D\n"
                       "text422 7F 00 00 00 00 00 01 05\n"
                       "picture 50 5 gradient\n"
                       "picture 44 10 solid 3C plain\n";
    ASSERT_TRUE(velka::sim::ParseScenario(text, "t.scn", scenario, errors)) << errors.front();
    // The 5-byte CAN text takes two frames, the 422 record one message, and the pictures one
    // message per segment.
    ASSERT_EQ(scenario.steps.size(), 2u + 1u + 5u + 10u);
    EXPECT_EQ(scenario.steps[0].id, 0x3480);
    EXPECT_EQ(scenario.steps[2].id, 0x2016);
    EXPECT_EQ(scenario.steps[2].data, (Bytes { 8, 0, 0x7F, 0, 0, 0, 0, 0, 1, 5 }));
    const auto& first = scenario.steps[3];
    EXPECT_EQ(first.id, 0x2017);
    EXPECT_EQ(first.line, 3);
    // L1 and L2 are both 0x07D0 = 2000, low byte first, followed by index 0 of 5.
    EXPECT_EQ(Bytes(first.data.begin(), first.data.begin() + 7), (Bytes { 0x50, 0xD0, 0x07, 0xD0, 0x07, 0, 5 }));
    // Step 8 is the first segment of the second picture, after 2 + 1 + 5 steps. Split into ten, it
    // carries 1000 uncoded pixels behind the seven header bytes.
    const auto& plain = scenario.steps[8];
    EXPECT_EQ(plain.data.size(), 7u + 1000u);

    // A segment count of 4, an unknown pattern, the escape byte as a solid colour, a text without
    // bytes, a kind above one byte and a surplus word must each be refused.
    const char* bad[] = { "picture 50 4 gradient", "picture 50 5 checker", "picture 50 5 solid 7E", "cantext",
        "picture 1FF 5 gradient", "picture 50 5 gradient extra" };
    for (const char* line : bad) {
        errors.clear();
        EXPECT_FALSE(velka::sim::ParseScenario(line, "t.scn", scenario, errors)) << line;
    }
}

}
