// The full screen and both bars as the drawing object composes them now,
// compared with checked-in PNGs. VELKA_UPDATE_GOLDEN=1 rewrites them (look at
// the new files before committing them).
#include "tests/support/Golden.h"
#include "platform/graphics/Resource.h"
#include "tests/Tavrin/DrawMainFixture.h"

#include <cstdlib>

using namespace velka::test;

namespace {

using TavrinGoldenTest = DrawMainFixture;

TEST_F(TavrinGoldenTest, FullScreenAndBars)
{
    ASSERT_TRUE(InitDraw());
    // The clock screen shows the last tick's time.
    draw.OnClockTick(CTime(2013, 9, 11, 13, 7, 0));
    draw.SetAutoHideIndicator(1);
    ASSERT_TRUE(PaintType(DISPLAY_FULL));
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "full-screen.png");
    draw.SetBarPosition(1);
    ASSERT_TRUE(PaintType(DISPLAY_AHU_BAR));
    ExpectGolden(barWork, VELKA_GOLDEN_DIR, "climate-bar-top.png");
    draw.SetBarPosition(0);
    ASSERT_TRUE(PaintType(DISPLAY_AUDIO_BAR));
    ExpectGolden(barWork, VELKA_GOLDEN_DIR, "audio-bar-bottom.png");
}

}
