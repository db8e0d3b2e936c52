// The full screen and both bars as the drawing object composes them now,
// compared with checked-in PNGs. VELKA_UPDATE_GOLDEN=1 rewrites them (look at
// the new files before committing them).
#include "platform/graphics/Resource.h"
#include "tests/tavrin/DrawMainFixture.h"

#include <cstdlib>

using namespace velka::test;

namespace {

void ExpectGolden(CDrawingMemoryBuffer& buffer, const std::string& name)
{
    auto surface = platform::gfx::SurfaceOfDC(buffer.GetDC()->GetSafeHdc());
    ASSERT_TRUE(surface);
    const std::string path = std::string(VELKA_GOLDEN_DIR) + "/" + name;
    if (const char* update = std::getenv("VELKA_UPDATE_GOLDEN"); update && *update == '1') {
        ASSERT_TRUE(platform::gfx::WritePng(path, *surface));
        return;
    }
    platform::gfx::Surface golden;
    ASSERT_TRUE(platform::gfx::ReadPng(path, golden)) << path;
    ASSERT_EQ(golden.width, surface->width);
    ASSERT_EQ(golden.height, surface->height);
    int differ = 0;
    for (int y = 0; y < golden.height; ++y)
        for (int x = 0; x < golden.width; ++x)
            differ += golden.At(x, y) != surface->At(x, y);
    EXPECT_EQ(differ, 0) << name << ": pixels differ from the golden picture";
}

using TavrinGoldenTest = DrawMainFixture;

TEST_F(TavrinGoldenTest, FullScreenAndBars)
{
    ASSERT_TRUE(InitDraw());
    // The clock screen shows the last tick's time.
    draw.OnClockTick(CTime(2013, 9, 11, 13, 7, 0));
    draw.SetAutoHideIndicator(1);
    ASSERT_TRUE(PaintType(DISPLAY_FULL));
    ExpectGolden(fullWork, "full-screen.png");
    draw.SetBarPosition(1);
    ASSERT_TRUE(PaintType(DISPLAY_AHU_BAR));
    ExpectGolden(barWork, "climate-bar-top.png");
    draw.SetBarPosition(0);
    ASSERT_TRUE(PaintType(DISPLAY_AUDIO_BAR));
    ExpectGolden(barWork, "audio-bar-bottom.png");
}

}
