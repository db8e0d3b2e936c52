// The picture render thread: the latest request is the one drawn, whole; an
// idle thread sleeps; at most one picture per pause.
#include "Tavrin/ImageRenderThread.h"
#include "tests/Tavrin/DrawMainFixture.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <thread>

using namespace velka::test;
using namespace std::chrono_literals;

namespace {

class TavrinImageRenderTest : public DrawMainFixture {
protected:
    void SetUp() override
    {
        DrawMainFixture::SetUp();
        ASSERT_TRUE(InitDraw());
        renderer.SetTarget(&draw);
    }
    void TearDown() override { renderer.Stop(); }

    bool WaitForTick(DWORD tick)
    {
        for (int i = 0; i < 400; ++i) {
            if (draw.GetPictureTick() == tick)
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    int PictureInvalidations() const
    {
        int count = 0;
        for (const RECT& rect : invalidations.RectsOf(owner.GetSafeHwnd()))
            count += rect.left == g_rcPicture.left && rect.top == g_rcPicture.top && rect.right == g_rcPicture.right
                && rect.bottom == g_rcPicture.bottom;
        return count;
    }
    platform::gfx::Pixel PicturePixel()
    {
        std::lock_guard lock(CDisplayData::DataLock());
        draw.DrawPicture(fullWork.GetDC());
        return PixelOf(fullWork, g_rcPicture.left + 50, g_rcPicture.top + 50);
    }

    CImageRenderThread renderer;
};

TEST_F(TavrinImageRenderTest, IdleThreadMakesNoPasses)
{
    ASSERT_TRUE(renderer.Start());
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(renderer.Passes(), 0u);
}

TEST_F(TavrinImageRenderTest, RequestsDuringThePauseCollapseIntoTheLatest)
{
    auto reference = [&](BYTE value) {
        const std::vector<BYTE> pixels(kPicturePixels, value);
        draw.RenderPicture(pixels.data(), 0, 0);
        return PicturePixel();
    };
    const auto light = reference(0xFF);
    const auto late = reference(0x03);
    ASSERT_NE(light, late);

    std::vector<BYTE> picture(kPicturePixels, 0x00);
    ASSERT_TRUE(renderer.Start());
    renderer.Request(picture.data(), 1, AUDIO_MODE_USB_PLAY);
    ASSERT_TRUE(WaitForTick(1));

    // The first is in its pause now; the library refills its record at once.
    for (DWORD tick = 2; tick <= 4; ++tick) {
        std::fill(picture.begin(), picture.end(), tick == 4 ? BYTE { 0xFF } : BYTE { 0x1C });
        renderer.Request(picture.data(), static_cast<int>(tick), AUDIO_MODE_IPOD_PLAY);
    }
    std::fill(picture.begin(), picture.end(), BYTE { 0x03 }); // after the request: not ours any more
    ASSERT_TRUE(WaitForTick(4));
    // The invalidation follows the drawing; then a pause shows no third one comes.
    EXPECT_TRUE(WaitUntil([&] { return PictureInvalidations() >= 2; }, CaseBudgetLeft()));
    std::this_thread::sleep_for(CImageRenderThread::kPauseMs * 1ms + 50ms);

    EXPECT_EQ(PictureInvalidations(), 2);
    EXPECT_EQ(draw.GetPictureKind(), AUDIO_MODE_IPOD_PLAY);
    EXPECT_EQ(PicturePixel(), light); // the request's copy, not what the record held later
}

TEST_F(TavrinImageRenderTest, StopEndsThePauseAndNothingIsDrawnAfterIt)
{
    std::vector<BYTE> picture(kPicturePixels, 0xFF);
    ASSERT_TRUE(renderer.Start());
    renderer.Request(picture.data(), 7, AUDIO_MODE_USB_PLAY);
    ASSERT_TRUE(WaitForTick(7));
    renderer.Request(picture.data(), 8, AUDIO_MODE_USB_PLAY); // waits out the pause
    ASSERT_TRUE(renderer.Stop());
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(draw.GetPictureTick(), 7u);
}

}
