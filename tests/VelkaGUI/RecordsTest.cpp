#include "CECommonFiles/App/NamedMutex.h"
#include "VelkaGUI/Comm/Zaziziv/AudioModes.h"
#include "VelkaGUI/Comm/Zaziziv/VuvazidAHUInfo.h"
#include "VelkaGUI/Comm/Zaziziv/VuvazidAudioInfo.h"
#include "VelkaGUI/Comm/Zaziziv/VuvazidModuleStatusInfo.h"
#include "tests/support/ProcessLeftovers.h"
#include "tests/support/ProgramTestSupport.h"

#include <gtest/gtest.h>

TEST(ZazizivRecords, FreshRecordsHoldTheirDefaults)
{
    const VuvazidAHUInfo ahu;
    EXPECT_EQ(ahu.KeyState, -1);
    EXPECT_EQ(ahu.Headlight, 0x9B);
    EXPECT_EQ(ahu.OutsideTemp, -99);
    EXPECT_EQ(ahu.LeftTemp, 0.0);
    EXPECT_EQ(ahu.RightTemp, 0.0);

    const VuvazidAudioInfo audio;
    EXPECT_EQ(audio.BackgroundType, 1);
    EXPECT_EQ(audio.VolumeState, 16);
    EXPECT_EQ(audio.EqPreset, 255);
    EXPECT_EQ(audio.StereoState, 255);
    EXPECT_EQ(audio.LcdState, 255);
    EXPECT_EQ(audio.TextId, 0x14F1);
    EXPECT_EQ(audio.MenuItem, 5);
    EXPECT_EQ(audio.PhoneListItem, 5);
    EXPECT_EQ(audio.CdTimeText, u"00:00");
    EXPECT_EQ(audio.DiscTimeText, u"00:00");
    EXPECT_EQ(audio.FileTimeText, u"00:00");
    EXPECT_EQ(audio.FilePlayState, 0xD1);
    EXPECT_EQ(audio.BtState, 0xC0);
    EXPECT_EQ(audio.CurrentDiscSlot, 1);

    const VuvazidModuleStatusInfo status;
    EXPECT_EQ(status.StatusByte, -1);
    EXPECT_EQ(status.Voltage, 0.0);
    EXPECT_EQ(status.IlluminationOn, 0);
    EXPECT_EQ(status.IlluminationLevel, 0);
}

TEST(ZazizivRecords, ACopyOwnsAllTwentyTwoTexts)
{
    VuvazidAudioInfo source;
    std::vector<std::u16string*> texts { &source.MessageText, &source.FrequencyText, &source.CdTimeText,
        &source.DiscTimeText, &source.FileTimeText, &source.PhoneText };
    for (auto& text : source.Texts)
        texts.push_back(&text);
    for (auto& text : source.PhoneTexts)
        texts.push_back(&text);
    ASSERT_EQ(texts.size(), 22u);
    for (std::size_t i = 0; i < texts.size(); ++i)
        *texts[i] = u"text " + std::u16string(1, static_cast<char16_t>(u'A' + i));

    VuvazidAudioInfo copy = source;
    EXPECT_EQ(copy, source);
    copy.MessageText = u"changed";
    copy.Texts[7] = u"changed";
    copy.PhoneTexts[0].clear();
    EXPECT_EQ(source.MessageText, u"text A");
    EXPECT_EQ(source.Texts[7], u"text N");
    EXPECT_EQ(source.PhoneTexts[0], u"text O");
}

TEST(ZazizivRecords, KnownAudioModes)
{
    struct Case {
        int mode;
        int known;
    };
    for (const Case c :
        { Case { 0, 0 }, { 8, 0 }, { 12, 0 }, { 128, 0 }, { 4, 1 }, { 172, 1 }, { 20, 1 }, { 124, 1 }, { 96, 0 } })
        EXPECT_EQ(IsKnownAudioMode(c.mode), c.known) << "mode " << c.mode;
}

// The instance mutex belongs to the program's main: a test program that
// links the program holds no lock, so a VelkaGUI started meanwhile runs.
TEST(VelkaGUIGlobals, HoldNoInstanceLock)
{
    const std::string name = "EF2DB0270FD5"; // the mutex name's tail, in its lock file's name
    EXPECT_FALSE(velka::test::HoldsFileNamed(name));
    velka::test::ScratchDir dir;
    velka::test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().string());
    CNamedMutex mutex(u"Global\\{3E69A401-2464-4d2d-AFA5-EF2DB0270FD5}");
    EXPECT_TRUE(velka::test::HoldsFileNamed(name)); // the probe sees a held one
}
