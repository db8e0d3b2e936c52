// Golden pictures of the climate layer (full screen, over the background
// alone), the climate bar and the audio bar, compared exactly.
// VELKA_UPDATE_GOLDEN=1 rewrites them (look at the new files before
// committing them).
#include "tests/support/Golden.h"
#include "platform/Text.h"
#include "tests/Tavrin/paint/climate/PaintSupport.h"

#include <cstdlib>

using namespace velka::test;

namespace {

// Fills the global status records with one climate or audio state at a time, paints it and
// compares the buffer with a stored PNG. Both climate tests draw the full layer straight into
// fullWork through DrawAHU, while bars go through PaintType into barWork. The records are globals
// shared by the cases, so the table loops reset them before each state is set. InitDraw has to
// succeed before anything is painted.
void ClimateOn()
{
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_RADIO;
    g_AHUExternaltempInfo.OutsideTemperature = -7;
    g_ModuleStatusInfo.Voltage = 12.6;
    // These values are positional and follow the declaration order of AHUStatusInfo, so reordering
    // its fields would change the state without an edit here.
    g_AHUStatusInfo = AHUStatusInfo { 3, 2, 1, 1, 1, 5, 1, 1 };
    g_AHUSetTempInfo.LeftSetTemperature = 22.5;
    g_AHUSetTempInfo.RightSetTemperature = 17.0;
}

void ClimateOff()
{
    g_AudioNormalInfo.AudioMode = AUDIO_MODE_OFF;
    g_AHUExternaltempInfo.OutsideTemperature = 23;
    g_ModuleStatusInfo.Voltage = 9.9;
    // The set temperatures are not touched here, so this state shows whatever ResetRecords left in
    // them.
    g_AHUStatusInfo = AHUStatusInfo { 5, 0, 0, 0, 0, 4, 0, 0 };
}

using ClimateGoldenTest = PaintFixture;

// The climate layer over the background alone, so the pictures do not
// depend on the audio screens beneath.
TEST_F(ClimateGoldenTest, ClimateLayerAndBar)
{
    ASSERT_TRUE(InitDraw());
    draw.SetBarPosition(1);
    const struct {
        void (*set)();
        const char* full;
        const char* bar;
    } cases[] = { { ClimateOn, "climate-on-full.png", "climate-on-bar.png" },
        { ClimateOff, "climate-off-full.png", "climate-off-bar.png" } };
    for (const auto& c : cases) {
        // Without this reset the second case would keep 22.5 and 17.0 from ClimateOn.
        ResetRecords();
        c.set();
        // The background goes in first because DrawAHU paints on top of it.
        draw.CopyBackground();
        draw.DrawAHU(fullWork.GetDC());
        ExpectGolden(fullWork, VELKA_CLIMATE_GOLDEN_DIR, c.full);
        ASSERT_TRUE(PaintType(DISPLAY_AHU_BAR));
        ExpectGolden(barWork, VELKA_CLIMATE_GOLDEN_DIR, c.bar);
    }
}

// The same climate on the drawn pictures: what a person sees.
TEST_F(ClimateGoldenTest, DrawnClimateLayerAndBar)
{
    // Set before InitDraw, so that what InitDraw loads comes from this directory.
    platform::gfx::SetResourceDirectory(DrawnResourceDirectory("Tavrin"));
    ASSERT_TRUE(InitDraw());
    draw.SetBarPosition(1);
    ClimateOn();
    draw.CopyBackground();
    draw.DrawAHU(fullWork.GetDC());
    ExpectGolden(fullWork, VELKA_CLIMATE_GOLDEN_DIR, "drawn-climate-full.png", kDrawnTolerance);
    ASSERT_TRUE(PaintType(DISPLAY_AHU_BAR));
    ExpectGolden(barWork, VELKA_CLIMATE_GOLDEN_DIR, "drawn-climate-bar.png", kDrawnTolerance);
}

TEST_F(ClimateGoldenTest, AudioBar)
{
    ASSERT_TRUE(InitDraw());
    draw.SetBarPosition(0);
    // Chosen once, since none of the cases below changes the audio screen.
    draw.ShowAudioBarSource();
    struct Case {
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*set)();
        const char* name;
    };
    const Case cases[] = {
        { [] {
             g_AudioNormalInfo.AudioMode = AUDIO_MODE_RADIO;
             g_AudioRadioInfo.RadioBand = 2;
             g_AudioRadioInfo.RadioPreset = 3;
             platform::CopyText(&g_AudioRadioInfo.RadioTexts[0], u"97.3");
         },
            "audio-bar-fm-preset.png" },
        { [] {
             g_AudioNormalInfo.AudioMode = AUDIO_MODE_USB_PLAY;
             // The text sits at index 1, so the count must be 2 to take it in.
             g_K7CANStringHistory[3].m_nCount = 2;
             platform::CopyText(&g_K7CANStringHistory[3].m_szTexts[1], u"Song.mp3");
             g_AudioUSBPlayInfo.NumberB = 12;
             platform::CopyText(&g_AudioUSBPlayInfo.PlayTime, u"0:01:02");
         },
            "audio-bar-usb-file.png" },
        { [] {
             g_AudioNormalInfo.AudioMode = AUDIO_MODE_PHONE_INCOMING_CALL;
             g_AudioDiscInfo.BTIcon = 3;
         },
            "audio-bar-incoming-call.png" },
        { [] {
             g_AudioNormalInfo.AudioMode = AUDIO_MODE_USB_PLAY;
             g_AudioNormalInfo.Indicator0 = 1;
             g_AudioNormalInfo.Volume = 27;
         },
            "audio-bar-volume.png" },
    };
    for (const Case& c : cases) {
        ResetRecords();
        g_StringDataStore.Clear();
        g_StringDataStore.Init();
        c.set();
        ASSERT_TRUE(PaintType(DISPLAY_AUDIO_BAR));
        ExpectGolden(barWork, VELKA_CLIMATE_GOLDEN_DIR, c.name);
    }
}

}
