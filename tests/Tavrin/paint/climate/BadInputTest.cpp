// Records and histories of 0xFF bytes (texts without terminators, counts of
// -1, modes and values out of every range) paint on every screen without a
// sanitizer finding, and slot counts above five never reach past text 4.
#include "platform/Text.h"
#include "tests/Tavrin/paint/climate/PaintSupport.h"

#include <algorithm>
#include <cstring>

using namespace velka::test;

namespace {

using BadInputTest = PaintFixture;

template <typename Record>
void FillOnes(Record& record)
{
    std::memset(static_cast<void*>(&record), 0xFF, sizeof(Record));
}

void FillEverythingWithOnes()
{
    FillOnes(g_AudioNormalInfo);
    FillOnes(g_AudioRadioInfo);
    FillOnes(g_AudioDiscInfo);
    FillOnes(g_AudioMediaPlayInfo);
    FillOnes(g_AudioUSBPlayInfo);
    FillOnes(g_AudioIPODPlayInfo);
    FillOnes(g_AudioMyMusicPlayInfo);
    FillOnes(g_AHUSetTempInfo);
    FillOnes(g_AHUStatusInfo);
    FillOnes(g_AHUExternaltempInfo);
    FillOnes(g_ModuleStatusInfo);
    for (auto& slot : g_K7422StringHistory) {
        slot.m_nTick = 0xFFFFFFFF;
        slot.m_nCount = -1;
        std::memset(slot.m_szTexts, 0xFF, sizeof slot.m_szTexts);
    }
    for (auto& slot : g_K7CANStringHistory) {
        slot.m_nTick = 0xFFFFFFFF;
        slot.m_nCount = -1;
        std::memset(slot.m_szTexts, 0xFF, sizeof slot.m_szTexts);
    }
}

TEST_F(BadInputTest, AllOnesPaintsEverywhere)
{
    ASSERT_TRUE(InitDraw());
    FillEverythingWithOnes();
    for (int screen = SCREEN_OFF; screen <= SCREEN_PHONE; ++screen) {
        screen == SCREEN_OFF          ? draw.ShowAudioBarOff()
            : screen == SCREEN_SOURCE ? draw.ShowAudioBarSource()
            : screen == SCREEN_SETUP  ? draw.ShowAudioBarSetup()
                                      : draw.ShowAudioBarPhone();
        for (int type : { DISPLAY_FULL, DISPLAY_AHU_BAR, DISPLAY_AUDIO_BAR })
            EXPECT_TRUE(PaintType(type)) << screen << " " << type;
    }
}

// Every source mode with unterminated texts in full slots: each text stops at
// its field's end.
TEST_F(BadInputTest, UnterminatedTextsStopAtTheirField)
{
    ASSERT_TRUE(InitDraw());
    draw.ShowAudioBarSource();
    for (auto& slot : g_K7CANStringHistory) {
        slot.m_nCount = 7;
        for (auto& text : slot.m_szTexts)
            std::fill(std::begin(text), std::end(text), u'x');
    }
    for (auto& slot : g_K7422StringHistory) {
        slot.m_nCount = 0x7FFFFFFF;
        for (auto& text : slot.m_szTexts)
            std::fill(std::begin(text), std::end(text), u'y');
    }
    std::fill(std::begin(g_AudioMediaPlayInfo.PlayTime), std::end(g_AudioMediaPlayInfo.PlayTime), u'9');
    g_AudioNormalInfo.SoundField2 = 4;
    for (int mode = 1; mode < kAudioModeCount; ++mode) {
        if (mode == AUDIO_MODE_BT_AUDIO)
            continue; // the Bluetooth-audio line has tests of its own
        g_AudioNormalInfo.AudioMode = mode;
        platform::gfx::TextRecorder recorder;
        ASSERT_TRUE(PaintType(DISPLAY_AUDIO_BAR));
        for (const auto& call : recorder.Calls()) {
            EXPECT_LE(call.text.size(), static_cast<std::size_t>(2 * kSlotTextLength + 1)) << mode;
            if (mode == AUDIO_MODE_CD_PLAY && call.clip.left == g_rcAudioBarMute.left) {
                EXPECT_TRUE(call.text == std::u16string(kPlayTimeLength, u'9'));
            }
        }
    }
}

}
