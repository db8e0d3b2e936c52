// Setup pages composed on the background, compared exactly with checked-in
// PNGs. Regenerate with
//   VELKA_UPDATE_GOLDEN=1 ctest --test-dir <build> -R SetupGoldenTest
// and look at the new files before committing them.
#include "platform/graphics/Resource.h"
#include "tests/paint_setup/SetupPagesFixture.h"

#include <cstdlib>

using namespace velka::test;

namespace {

using SetupGoldenTest = SetupPagesFixture;

// With VELKA_UPDATE_GOLDEN starting with 1, writes the picture and returns before any comparison,
// so such a run checks only that the file could be written. A failed ASSERT leaves this helper,
// not the test that called it.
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
    // Both sizes must match before the loop, which uses the golden picture's bounds to index the
    // two surfaces.
    ASSERT_EQ(golden.width, surface->width);
    ASSERT_EQ(golden.height, surface->height);
    // Each unequal pixel adds 1, with no tolerance for small colour differences.
    int differ = 0;
    for (int y = 0; y < golden.height; ++y)
        for (int x = 0; x < golden.width; ++x)
            differ += golden.At(x, y) != surface->At(x, y);
    EXPECT_EQ(differ, 0) << name << ": pixels differ from the golden picture";
}

// Like the other tests here, sets the globals first, then calls Fresh(), then draws one page
// straight into dc(), and compares fullWork.
TEST_F(SetupGoldenTest, Brightness)
{
    g_AudioNormalInfo.SetupA5 = 6;
    g_AudioNormalInfo.SetupA4 = 2;
    g_AudioNormalInfo.SetupSubItem = 1;
    Fresh();
    draw.DrawSetupBrightness(dc());
    ExpectGolden(fullWork, "brightness.png");
}

TEST_F(SetupGoldenTest, ToneWhileAdjusting)
{
    // A negative, a zero and a positive level, so one picture shows the three cases side by side.
    g_AudioNormalInfo.SoundLevels[2] = -10;
    g_AudioNormalInfo.SoundLevels[3] = 0;
    g_AudioNormalInfo.SoundLevels[4] = 7;
    g_AudioNormalInfo.SetupSubItem = 3;
    g_AudioNormalInfo.SetupOption = 1;
    Fresh();
    draw.DrawSetupTone(dc());
    ExpectGolden(fullWork, "tone-adjusting.png");
}

TEST_F(SetupGoldenTest, BalanceFader)
{
    // Opposite signs put the two levels on different sides of zero.
    g_AudioNormalInfo.SoundLevels[0] = -3;
    g_AudioNormalInfo.SoundLevels[1] = 4;
    g_AudioNormalInfo.SetupSubItem = 5;
    Fresh();
    draw.DrawSetupBalanceFader(dc());
    ExpectGolden(fullWork, "balance-fader.png");
}

TEST_F(SetupGoldenTest, RegisteredPhonesPageOne)
{
    g_AudioNormalInfo.SetupRawValue = 0xF0;
    g_AudioNormalInfo.SetupB1 = 4;
    // The count of 4 matches both the number of names and SetupB1. The names mix Latin and Hangul,
    // so the picture covers both scripts.
    SetSlot422(25, 4, { u"Galaxy S3", u"내 아이폰", u"Optimus G", u"회사 폰" }, { 2, 1 });
    Fresh();
    draw.DrawSetupPhoneEntry(dc());
    ExpectGolden(fullWork, "registered-phones.png");
}

TEST_F(SetupGoldenTest, Download)
{
    g_AudioNormalInfo.SetupRawValue = 0x31;
    g_AudioNormalInfo.SetupB5 = 7;
    Fresh();
    draw.DrawSetupPhoneBookDownload(dc());
    ExpectGolden(fullWork, "download.png");
}

TEST_F(SetupGoldenTest, PairingCode)
{
    g_AudioNormalInfo.SetupRawValue = 17;
    SetSlot422(24, 1, { u"Galaxy S3" });
    Fresh();
    draw.DrawSetupPairing(dc());
    ExpectGolden(fullWork, "pairing-code.png");
}

}
