// Setup pages composed on the background, compared exactly with checked-in
// PNGs. Regenerate with
//   VELKA_UPDATE_GOLDEN=1 ctest --test-dir <build> -R SetupGoldenTest
// and look at the new files before committing them.
#include "platform/graphics/Resource.h"
#include "tests/Tavrin/paint/setup/SetupPagesFixture.h"
#include "tests/support/Golden.h"

#include <cstdlib>

using namespace velka::test;

namespace {

using SetupGoldenTest = SetupPagesFixture;

// Paints one setup page per test and compares the whole canvas with a stored PNG, which catches
// changes in places the region tests do not look at. The values go into the shared
// g_AudioNormalInfo record, and for two phone pages into a text slot, before Fresh() and the
// painter run.
TEST_F(SetupGoldenTest, Brightness)
{
    g_AudioNormalInfo.SetupA5 = 6;
    g_AudioNormalInfo.SetupA4 = 2;
    g_AudioNormalInfo.SetupSubItem = 1;
    Fresh();
    draw.DrawSetupBrightness(dc());
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "brightness.png");
}

TEST_F(SetupGoldenTest, ToneWhileAdjusting)
{
    // Levels 2 to 4 are the three tone rows, here one negative, one zero and one positive, so the
    // knobs stand at x 298, 398 and 468. With SetupOption 1, sub-item 3 highlights the third row's
    // bar instead of its label.
    g_AudioNormalInfo.SoundLevels[2] = -10;
    g_AudioNormalInfo.SoundLevels[3] = 0;
    g_AudioNormalInfo.SoundLevels[4] = 7;
    g_AudioNormalInfo.SetupSubItem = 3;
    g_AudioNormalInfo.SetupOption = 1;
    Fresh();
    draw.DrawSetupTone(dc());
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "tone-adjusting.png");
}

TEST_F(SetupGoldenTest, BalanceFader)
{
    g_AudioNormalInfo.SoundLevels[0] = -3;
    g_AudioNormalInfo.SoundLevels[1] = 4;
    g_AudioNormalInfo.SetupSubItem = 5;
    Fresh();
    draw.DrawSetupBalanceFader(dc());
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "balance-fader.png");
}

TEST_F(SetupGoldenTest, RegisteredPhonesPageOne)
{
    g_AudioNormalInfo.SetupRawValue = 0xF0;
    // The count matches the four names put into the slot below.
    g_AudioNormalInfo.SetupB1 = 4;
    SetSlot422(25, 4, { u"Galaxy S3", u"내 아이폰", u"Optimus G", u"회사 폰" }, { 2, 1 });
    Fresh();
    draw.DrawSetupPhoneEntry(dc());
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "registered-phones.png");
}

TEST_F(SetupGoldenTest, Download)
{
    g_AudioNormalInfo.SetupRawValue = 0x31;
    g_AudioNormalInfo.SetupB5 = 7;
    Fresh();
    draw.DrawSetupPhoneBookDownload(dc());
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "download.png");
}

TEST_F(SetupGoldenTest, PairingCode)
{
    g_AudioNormalInfo.SetupRawValue = 17;
    SetSlot422(24, 1, { u"Galaxy S3" });
    Fresh();
    draw.DrawSetupPairing(dc());
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "pairing-code.png");
}

}
