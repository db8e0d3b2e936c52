// Whole full-screen paints of the audio screens with the climate layer,
// compared exactly with checked-in PNGs (headless, signature artwork, the
// test fonts, the clock at 13:07 on 11 September 2013). Regenerate with
//   VELKA_UPDATE_GOLDEN=1 ctest --test-dir <build> -R AudioScreenGolden
// and look at the new files before committing them.
#include "tests/support/Golden.h"
#include "platform/graphics/Resource.h"
#include "tests/Tavrin/paint/audio/AudioFixture.h"

#include <cstdlib>
#include <filesystem>

using namespace velka::test;

namespace {

// Every test here runs the same path: fill the global records, choose a screen, let PaintFull
// compose the whole picture, then compare fullWork with a PNG. The records have to be complete
// before PaintFull, since the comparison sees only what that paint read.
class AudioScreenGoldenTest : public AudioFixture {
protected:
    // Fills the records only; the caller still chooses the screen and paints, so both FM tests
    // share one set of data and differ in artwork alone.
    void FMWithPresets()
    {
        g_AudioNormalInfo.AudioMode = AUDIO_MODE_RADIO_PRESETS;
        g_AudioNormalInfo.SoundField = 2;
        g_AudioRadioInfo.RadioBand = 2;
        g_AudioRadioInfo.RadioPreset = 5;
        g_AudioRadioInfo.RadioStereo = 1;
        platform::CopyText(&g_AudioRadioInfo.RadioTexts[0], u"97.30 MHz");
        // Band 2 reads its six preset texts from places 7 to 12, band 1 from 1 to 6 (PresetPanels
        // in RadioTest.cpp checks this). Presets count from one, so RadioPreset 5 marks
        // presets[4], "97.3", the station that the frequency text also shows.
        const char16_t* presets[] = { u"88.1", u"89.1", u"91.9", u"93.1", u"97.3", u"107.7" };
        for (int i = 0; i < 6; ++i)
            platform::CopyText(&g_AudioRadioInfo.RadioTexts[7 + i], presets[i]);
        SetSlot422(0, 1, { u"KBS 클래식 FM" });
    }
};

// What every source screen shares: climate on, volume shown, lock on.
void Common()
{
    // The values go in by position, so a change in the order of the struct's members changes the
    // climate layer in every golden picture.
    g_AHUStatusInfo = AHUStatusInfo { 3, 2, 1, 1, 1, 5, 1, 1 };
    g_AHUSetTempInfo.LeftSetTemperature = 22.5;
    g_AHUSetTempInfo.RightSetTemperature = 23.0;
    g_AHUExternaltempInfo.OutsideTemperature = 18;
    g_AHUExternaltempInfo.OutsideTemperatureValid = 1;
    g_ModuleStatusInfo.Voltage = 12.6;
    g_AudioNormalInfo.Indicator0 = 1;
    g_AudioNormalInfo.Volume = 17;
    g_AudioNormalInfo.Indicator1 = 1;
    g_AudioNormalInfo.Lock = 1;
}

TEST_F(AudioScreenGoldenTest, ClockScreen)
{
    Common();
    SetScreen(SCREEN_OFF);
    PaintFull();
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "clock.png");
}

TEST_F(AudioScreenGoldenTest, FMWithPresets)
{
    Common();
    FMWithPresets();
    SetScreen(SCREEN_SOURCE);
    PaintFull();
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "fm-presets.png");
}

// The radio on the drawn pictures: what a person sees.
TEST_F(AudioScreenGoldenTest, DrawnFMWithPresets)
{
    // The order counts: the loaded artwork is released first, the directory is switched next, and
    // only then does InitDraw load from it. The clock is set again after that so that the time in
    // the picture stays fixed.
    draw.FreeResources();
    platform::gfx::SetResourceDirectory(DrawnResourceDirectory("Tavrin"));
    ASSERT_TRUE(InitDraw());
    draw.OnClockTick(FixedClock());
    Common();
    FMWithPresets();
    SetScreen(SCREEN_SOURCE);
    PaintFull();
    // The one comparison here that passes a tolerance; the others accept no difference.
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "drawn-fm-presets.png", kDrawnTolerance);
}

TEST_F(AudioScreenGoldenTest, CDFilePlayWithPicture)
{
    Common();
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_MP3CD_PLAY_2;
    g_AudioNormalInfo.SoundField = 5;
    g_AudioNormalInfo.Mute = 1;
    g_AudioDiscInfo.DiscIcon = 1;
    g_AudioDiscInfo.VoiceRecognition = 1;
    platform::CopyText(&g_AudioMediaPlayInfo.PlayTime, u"0:03:07");
    g_AudioMediaPlayInfo.PlayState = 2;
    g_AudioMediaPlayInfo.PlayMode = 3;
    g_AudioMediaPlayInfo.NumberA = 12;
    g_AudioMediaPlayInfo.NumberB = 45;
    SetSlotCAN(7, 3, { u"봄날의 노래", u"가수 이름", u"01 봄날.mp3" });
    std::array<BYTE, kPicturePixels> pixels {};
    // Row plus column of a picture 100 wide, so pixel 250 (row 2, column 50) gets 52. The slanted
    // gradient makes a shifted or upside-down copy visible.
    for (int i = 0; i < kPicturePixels; ++i)
        pixels[static_cast<std::size_t>(i)] = static_cast<BYTE>(i / 100 + i % 100);
    // The kind passed must fit the mode set above. The play tests show that a picture from another
    // source, or one no newer than its slot, gives way to the default picture.
    draw.RenderPicture(pixels.data(), 100, AUDIO_MODE_MP3CD_PLAY_2);
    SetScreen(SCREEN_SOURCE);
    PaintFull();
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "cd-file-play.png");
}

TEST_F(AudioScreenGoldenTest, IPodWithDefaultPicture)
{
    Common();
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_IPOD_PLAY;
    g_AudioDiscInfo.UsbIcon2 = 1;
    platform::CopyText(&g_AudioIPODPlayInfo.PlayTime, u"0:00:41");
    g_AudioIPODPlayInfo.PlayState = 1;
    g_AudioIPODPlayInfo.PlayMode = 6;
    g_AudioIPODPlayInfo.PlayValue = 15;
    // The iPod counter is NumberB over NumberA, here 0017/0230. No picture is delivered in this
    // test, which leaves the default one.
    g_AudioIPODPlayInfo.NumberA = 230;
    g_AudioIPODPlayInfo.NumberB = 17;
    SetSlotCAN(9, 3, { u"Album", u"Artist", u"Title" });
    SetScreen(SCREEN_SOURCE);
    PaintFull();
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "ipod-default-picture.png");
}

TEST_F(AudioScreenGoldenTest, RadioModeSelection)
{
    Common();
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_RADIO;
    g_AudioNormalInfo.Indicator2 = 1;
    // Cursor and band differ on purpose: cursor 3 lights the third tile while band 2 puts its mark
    // on the first, so a mix-up of the two shows.
    g_AudioNormalInfo.SoundField = 3;
    g_AudioRadioInfo.RadioBand = 2;
    SetScreen(SCREEN_SOURCE);
    PaintFull();
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "radio-mode.png");
}

TEST_F(AudioScreenGoldenTest, PopupOverASource)
{
    Common();
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_USB_PLAY;
    g_AudioNormalInfo.PopupActive = 1;
    g_AudioNormalInfo.PopupIcon = 1;
    g_AudioNormalInfo.PopupButtons = 5;
    g_AudioNormalInfo.PopupLineCount = 2;
    g_AudioNormalInfo.SoundField3 = 1;
    platform::CopyText(&g_AudioNormalInfo.PopupLines[0], u"USB를 제거하시겠습니까?");
    platform::CopyText(&g_AudioNormalInfo.PopupLines[1], u"재생이 중지됩니다.");
    SetScreen(SCREEN_SOURCE);
    // The source screen is chosen first and the popup raised over it; a single full paint then has
    // to compose both.
    draw.ShowPopupScreen();
    PaintFull();
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "popup-over-usb.png");
}

// Once the registered-phone page is in the build: its list with the
// connect row below it.
TEST_F(AudioScreenGoldenTest, RegisteredPhonePageWithItsBar)
{
    Common();
    SetSlot422(25, 3, { u"Galaxy", u"iPhone", u"Pixel" }, { 2, 1 });
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_SETUP;
    g_AudioNormalInfo.SetupCategory = 4;
    g_AudioNormalInfo.SetupItem = 2;
    g_AudioNormalInfo.SetupRawValue = 0xF0;
    g_AudioNormalInfo.SoundField = 2;
    SetScreen(SCREEN_SETUP);
    PaintFull();
    // Skipping before the comparison also keeps a regenerating run from storing a picture without
    // the page under this name.
    if (draw.GetButtonBarVariant() == 0)
        GTEST_SKIP() << "the registered-phone page is not in this build";
    ExpectGolden(fullWork, VELKA_GOLDEN_DIR, "registered-phones.png");
}

}
