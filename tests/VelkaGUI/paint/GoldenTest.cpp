// A few whole pictures compared with checked-in PNGs.
// VELKA_UPDATE_GOLDEN=1 ctest -R VelkaGUIScreensGolden rewrites them.
#include "tests/support/Golden.h"
#include "tests/VelkaGUI/paint/ScreensFixture.h"

using namespace velka::test;

namespace {

class VelkaGUIScreensGolden : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        audio.Volume = 21;
        audio.BtState = 224;
        audio.DiscPresent = { 1, 1, 0, 0, 1, 0 };
        audio.CurrentDiscSlot = 2;
        audio.EqPreset = 3;
        audio.PlayMode = 5;
        ahu.LeftTemp = 22.5;
        ahu.RightTemp = 9999.0;
        ahu.FanSpeed = 4;
        ahu.OutsideTemp = -7;
        ahu.AirDirection = 3;
        ahu.AutoAC = 5;
    }
};

TEST_F(VelkaGUIScreensGolden, RadioFMWithClimate)
{
    audio.Band = 4;
    audio.FrequencyText = u"107.7";
    audio.RadioStatus = 3;
    audio.StereoState = 24;
    Screen(CZovazodUdozOzar::kAudioScreenSource, 4);
    PaintFull();
    ExpectGolden(full, VELKA_GOLDEN_DIR, "radio-fm-climate.png");
}

TEST_F(VelkaGUIScreensGolden, PhoneList)
{
    audio.PhoneTexts = { u"Galaxy", u"아이폰", u"Pixel" };
    audio.PhoneTextCount = 3;
    audio.MenuItem = 37;
    Screen(CZovazodUdozOzar::kAudioScreenMenu, 112);
    PaintFull();
    ExpectGolden(full, VELKA_GOLDEN_DIR, "phone-list.png");
}

TEST_F(VelkaGUIScreensGolden, TonePage)
{
    audio.Bass = -3;
    audio.Middle = 0;
    audio.Treble = 5;
    audio.MenuItem = 37;
    audio.AdjustState = 16;
    Screen(CZovazodUdozOzar::kAudioScreenMenu, 68);
    PaintFull();
    ExpectGolden(full, VELKA_GOLDEN_DIR, "tone-page.png");
}

TEST_F(VelkaGUIScreensGolden, ClimateBarOutsideOnly)
{
    ahu.AutoAC = 0x80;
    PaintBar();
    ExpectGolden(bar, VELKA_GOLDEN_DIR, "climate-bar-0x80.png");
}

}
