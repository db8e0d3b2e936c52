// A repaint of the radio frequency, and of the whole screen, allocates
// nothing once warm: the drawing
// object's buffer is kept and the drawing calls work in room kept between
// calls. Counted by bench/support's allocation counter, which this program
// links.
#include "bench/support/AllocationCount.h"
#include "tests/VelkaGUI/paint/ScreensFixture.h"

namespace velka::test {
namespace {

using PaintAllocationTest = ScreensFixture;

TEST_F(PaintAllocationTest, ClippedRepaintOfTheFrequencyAllocatesNothingOnceWarm)
{
    const char16_t* const frequencies[] = { u"107.7", u"98.1" };
    audio.Band = 4;
    audio.FrequencyText = frequencies[0];
    Screen(CZovazodUdozOzar::kAudioScreenSource, 4);
    const std::vector<RECT> region { g_rcRadioFrequency };
    PaintFull();
    // Each value once: its glyphs are made and the kept room grows.
    for (const char16_t* frequency : frequencies) {
        audio.FrequencyText = frequency;
        PaintFull(region);
    }
    const long before = velka::bench::ThreadAllocationCount();
    for (int i = 0; i < 4; ++i) {
        audio.FrequencyText.assign(frequencies[i % 2]); // within the text's room
        ASSERT_TRUE(VelkaPaintScene::PaintFull(region));
    }
    EXPECT_EQ(velka::bench::ThreadAllocationCount() - before, 0);
}

TEST_F(PaintAllocationTest, WholeRepaintAllocatesNothingOnceWarm)
{
    audio.Band = 4;
    audio.FrequencyText = u"107.7";
    Screen(CZovazodUdozOzar::kAudioScreenSource, 4);
    PaintFull();
    PaintFull();
    const long before = velka::bench::ThreadAllocationCount();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(VelkaPaintScene::PaintFull());
    EXPECT_EQ(velka::bench::ThreadAllocationCount() - before, 0);
}

}
}
