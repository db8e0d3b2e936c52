// Whole pictures compared with checked-in PNGs. VELKA_UPDATE_GOLDEN=1 rewrites
// them (look at the new files before committing them).
#include "tests/support/Golden.h"
#include "CECommonFiles/MemoryDC/DrawingMemoryBuffer.h"
#include "CECommonFiles/UI/DrawHelper.h"
#include "platform/graphics/Resource.h"
#include "tests/support/Signature.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using velka::test::ExpectGolden;

namespace {

// Draws two fixed scenes into an off-screen buffer and hands each finished buffer to ExpectGolden
// under its own PNG name. The fixture points the resource loader at the Tavrin bitmaps before a
// test calls LoadBitmap, and m_screen is the DC the buffers are made compatible with. A change in
// a drawing helper that moves pixels in these scenes therefore shows up as a picture difference.
class GoldenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::gfx::SetResourceDirectory(velka::test::TavrinResourceDirectory());
        m_screen.CreateCompatibleDC(nullptr);
    }
    void TearDown() override { platform::gfx::SetResourceDirectory(""); }
    CDC m_screen;
};

// A climate-bar-like strip: background, an opaque lamp, keyed digits, a text.
TEST_F(GoldenTest, BarScene)
{
    CDrawingMemoryBuffer buffer;
    ASSERT_TRUE(buffer.Create(&m_screen, 240, 48, RGB(0, 0, 0)));
    CBitmap background, lamp, digits;
    ASSERT_TRUE(background.LoadBitmap(445));
    ASSERT_TRUE(lamp.LoadBitmap(442));
    ASSERT_TRUE(digits.LoadBitmap(453));
    CDC* dc = buffer.GetDC();
    DrawBitmapFrame(dc, &background, RECT { 0, 0, 240, 48 });
    DrawBitmapFrame(dc, &lamp, RECT { 4, 7, 39, 41 });
    const int glyphs[] = { 2, 1, 10, 5 }; // "21.5": the point is the extra cell
    int x = 112 - 60;
    // Cells in the strip are 14 wide, so glyph g starts at g * 14, and the narrow point begins at
    // 140. From x = 52 the four glyphs take 14 + 14 + 5 + 14 = 47 pixels and end at 99.
    for (int g : glyphs) {
        const int width = g == 10 ? 5 : 14;
        DrawSpriteFrame(dc, &digits, RECT { x, 12, x + width, 32 }, POINT { g * 14, 0 });
        x += width;
    }
    DrawTextInRect(dc, u"AUTO 온도", RECT { 120, 14, 236, 34 }, 18, FW_NORMAL, TA_CENTER, 0xEDE9E5);
    ExpectGolden(buffer, VELKA_GOLDEN_DIR, "bar-scene.png");
}

TEST_F(GoldenTest, TextAlignmentsAndWeights)
{
    CDrawingMemoryBuffer buffer;
    ASSERT_TRUE(buffer.Create(&m_screen, 300, 100, RGB(0x10, 0x20, 0x30)));
    CDC* dc = buffer.GetDC();
    DrawTextInRect(dc, u"Left 20", RECT { 0, 0, 300, 20 }, 20, FW_NORMAL, TA_LEFT, 0xEDE9E5);
    DrawTextInRect(dc, u"Centre 18 bold", RECT { 0, 25, 300, 45 }, 18, FW_BOLD, TA_CENTER, RGB(0xFF, 0x7E, 0));
    DrawTextInRect(dc, u"Right 31 CD를", RECT { 0, 50, 300, 81 }, 31, FW_NORMAL, TA_RIGHT, RGB(255, 255, 255));
    // The box is 60 x 14 for a font of height 20, so the text is cut at the bottom as well as at
    // the right.
    DrawTextInRect(
        dc, u"Clipped clipped clipped", RECT { 100, 84, 160, 98 }, 20, FW_NORMAL, TA_LEFT, RGB(255, 255, 255));
    ExpectGolden(buffer, VELKA_GOLDEN_DIR, "text.png");
}

}
