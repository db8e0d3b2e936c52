// A repaint of one changed field allocates nothing once warm: the work
// buffers are kept and the drawing calls work in room kept between calls.
// Counted by bench/support's allocation counter, which this program links.
#include "bench/support/AllocationCount.h"
#include "platform/Text.h"
#include "tests/Tavrin/DrawMainFixture.h"
#include "tests/support/TestSupport.h"

#include <mutex>
#include <ostream>
#include <vector>

namespace velka::test {
namespace {

struct Field {
    const char* name;
    std::vector<RECT> region; // what the handler invalidates
    void (*set)(int value); // the field's record, by a small value
};

void PrintTo(const Field& field, std::ostream* out) { *out << field.name; }

void SetVoltage(int value) { g_ModuleStatusInfo.Voltage = 12.0 + value / 10.0; }
void SetFrequency(int value)
{
    platform::CopyText(&g_AudioRadioInfo.RadioTexts[0], value % 2 ? u"98.10" : u"107.70");
    g_AudioRadioInfo.RadioPreset = 1 + value % 6;
}

const Field kFields[] = {
    { "voltage", { g_rcVoltageDigits.begin(), g_rcVoltageDigits.end() }, SetVoltage },
    { "frequency", { g_rcFrequency, g_rcPresetNumber, g_rcRadioText }, SetFrequency },
};

class PaintAllocationTest : public DrawMainFixture, public ::testing::WithParamInterface<Field> {
protected:
    void SetUp() override
    {
        DrawMainFixture::SetUp();
        ASSERT_TRUE(InitDraw());
        // The FM radio screen with the climate layer: both fields on show.
        g_AudioNormalInfo.AudioMode = AUDIO_MODE_RADIO;
        g_AudioRadioInfo.RadioBand = 2;
        g_AHUStatusInfo = AHUStatusInfo { 3, 2, 1, 1, 1, 5, 1, 1 };
        g_AHUSetTempInfo.LeftSetTemperature = 22.5;
        g_AHUSetTempInfo.RightSetTemperature = 23.0;
        GetParam().set(6);
        draw.ShowSourceScreen();
    }

    BOOL Repaint(int value)
    {
        std::lock_guard lock(CDisplayData::DataLock());
        GetParam().set(value);
        return PaintType(DISPLAY_FULL, GetParam().region);
    }
};

TEST_P(PaintAllocationTest, ClippedRepaintAllocatesNothingOnceWarm)
{
    {
        std::lock_guard lock(CDisplayData::DataLock());
        ASSERT_TRUE(PaintType(DISPLAY_FULL));
    }
    // Each value once: its glyphs are made and the kept room grows.
    for (int value = 0; value < 2; ++value)
        ASSERT_TRUE(Repaint(value));
    const long before = velka::bench::ThreadAllocationCount();
    for (int value = 0; value < 4; ++value)
        ASSERT_TRUE(Repaint(value % 2));
    EXPECT_EQ(velka::bench::ThreadAllocationCount() - before, 0);
}

INSTANTIATE_TEST_SUITE_P(Fields, PaintAllocationTest, ::testing::ValuesIn(kFields), velka::test::ParamName());

}
}
