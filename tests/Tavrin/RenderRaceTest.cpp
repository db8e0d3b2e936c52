// A picture rendered on one thread while the UI thread paints: each paint
// shows one whole picture, never parts of two.
#include "tests/Tavrin/DrawMainFixture.h"

#include <atomic>
#include <thread>

using namespace velka::test;

namespace {

using TavrinRenderRaceTest = DrawMainFixture;

TEST_F(TavrinRenderRaceTest, PaintSeesWholePictures)
{
    ASSERT_TRUE(InitDraw());
    // Both pictures are uniform, so a paint that mixes them shows up as differing pixels.
    const std::vector<BYTE> dark(kPicturePixels, 0x00);
    const std::vector<BYTE> light(kPicturePixels, 0xFF);
    std::atomic<bool> stop { false };
    std::thread render([&] {
        // Odd ticks render light and even ticks dark, so consecutive pictures always differ.
        for (DWORD tick = 1; !stop; ++tick)
            draw.RenderPicture(tick % 2 ? light.data() : dark.data(), tick, AUDIO_MODE_USB_PLAY);
    });
    int mixed = 0;
    for (int paint = 0; paint < 40; ++paint) {
        std::lock_guard lock(CDisplayData::DataLock());
        draw.DrawPicture(fullWork.GetDC());
        auto surface = platform::gfx::SurfaceOfDC(fullWork.GetDC()->GetSafeHdc());
        // Timing decides which picture is up, so the corner pixel serves as the reference instead
        // of a fixed colour.
        const auto first = surface->At(g_rcPicture.left, g_rcPicture.top);
        for (int y = g_rcPicture.top; y < g_rcPicture.bottom; y += 7)
            for (int x = g_rcPicture.left; x < g_rcPicture.right; x += 7)
                mixed += surface->At(x, y) != first;
    }
    // Has to come before join, or the render loop never ends. The join in turn must precede the
    // end of the locals the thread captured by reference.
    stop = true;
    render.join();
    EXPECT_EQ(mixed, 0);
}

}
