// Stored records and text histories: slot indexes, text counts, terminated
// copies, and stores racing a painter under the data lock.
#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/TavrinGlobals.h"
#include "platform/Text.h"
#include "tests/support/ProcessLeftovers.h"
#include "tests/support/ProgramTestSupport.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// Records are 15 KB: keep them off the stack.
std::unique_ptr<AudioStringData> Record422(int screen, int count, char16_t fill)
{
    auto record = std::make_unique<AudioStringData>();
    record->Text422Attributes[1] = static_cast<BYTE>(screen);
    record->Text422Attributes[2] = 0xFF;
    record->Text422Count = count;
    for (int i = 0; i < kTextSlotCount; ++i)
        platform::CopyText(&record->Text422Texts[i], std::u16string(3, static_cast<char16_t>(fill + i)));
    return record;
}

std::unique_ptr<AudioStringData> RecordCAN(int kind, int count, char16_t fill)
{
    auto record = std::make_unique<AudioStringData>();
    record->CanTextKind = kind;
    record->CanTextCount = count;
    record->CanTextMode = AUDIO_MODE_USB_LIST;
    record->CanTextNumber1 = 7;
    for (int i = 0; i < kTextSlotCount; ++i)
        platform::CopyText(&record->CanTexts[i], std::u16string(2, static_cast<char16_t>(fill + i)));
    return record;
}

class TavrinStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_StringDataStore.Clear();
        g_StringDataStore.Init();
    }
};

TEST(TavrinStoreBeforeInit, RefusesEveryRecord)
{
    g_StringDataStore.Clear();
    EXPECT_FALSE(g_StringDataStore.Store422StringData(*Record422(0, 1, u'a')));
    EXPECT_FALSE(g_StringDataStore.StoreCANStringData(*RecordCAN(0, 1, u'a')));
}

TEST_F(TavrinStoreTest, InitFillsDefaultSlotsOnce)
{
    g_StringDataStore.Init();
    ASSERT_EQ(g_K7422StringHistory.size(), 34u);
    ASSERT_EQ(g_K7CANStringHistory.size(), 15u);
    for (const auto& slot : g_K7422StringHistory) {
        EXPECT_EQ(slot.m_nScreenCode, 34);
        EXPECT_EQ(slot.m_nAttribute2, -1);
        EXPECT_EQ(slot.m_nAttribute5, -1);
        EXPECT_EQ(slot.m_szTexts[4][0], 0);
    }
    for (const auto& slot : g_K7CANStringHistory) {
        EXPECT_EQ(slot.m_nTick, 0u);
        EXPECT_EQ(slot.m_nNumber1, -1);
        EXPECT_EQ(slot.m_nNumber2, -1);
    }
}

TEST_F(TavrinStoreTest, SlotIndexesAtTheEdges)
{
    struct Case {
        bool side422;
        int index;
        BOOL stored;
    };
    const Case cases[] = {
        { true, 0, TRUE },
        { true, 33, TRUE },
        { true, 34, FALSE },
        { true, 255, FALSE },
        { false, 0, TRUE },
        { false, 14, TRUE },
        { false, 15, FALSE },
        { false, -1, FALSE },
    };
    for (const Case& c : cases) {
        const BOOL result = c.side422 ? g_StringDataStore.Store422StringData(*Record422(c.index, 1, u'x'))
                                      : g_StringDataStore.StoreCANStringData(*RecordCAN(c.index, 1, u'x'));
        EXPECT_EQ(result, c.stored) << (c.side422 ? "422 " : "CAN ") << c.index;
    }
    EXPECT_EQ(g_K7422StringHistory[33].m_nScreenCode, 33);
    EXPECT_EQ(g_K7422StringHistory[33].m_nAttribute2, 255); // widened without sign
    EXPECT_EQ(platform::ReadText(&g_K7422StringHistory[33].m_szTexts[0]), u"xxx");
    EXPECT_EQ(g_K7CANStringHistory[14].m_nKind, 14);
    EXPECT_EQ(g_K7CANStringHistory[14].m_nNumber1, 7);
    EXPECT_NE(g_K7CANStringHistory[14].m_nTick, 0u);
}

TEST_F(TavrinStoreTest, CountsAboveFiveCopyFiveAndNegativeNone)
{
    ASSERT_TRUE(g_StringDataStore.Store422StringData(*Record422(3, 7, u'a')));
    const auto& slot = g_K7422StringHistory[3];
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(platform::ReadText(&slot.m_szTexts[i]), std::u16string(3, static_cast<char16_t>(u'a' + i)));

    // A later, shorter record overwrites its texts only.
    ASSERT_TRUE(g_StringDataStore.Store422StringData(*Record422(3, 2, u'k')));
    EXPECT_EQ(platform::ReadText(&slot.m_szTexts[0]), u"kkk");
    EXPECT_EQ(platform::ReadText(&slot.m_szTexts[1]), u"lll");
    EXPECT_EQ(platform::ReadText(&slot.m_szTexts[2]), u"ccc");
    EXPECT_EQ(slot.m_nCount, 2);

    ASSERT_TRUE(g_StringDataStore.StoreCANStringData(*RecordCAN(5, -3, u'q')));
    EXPECT_EQ(g_K7CANStringHistory[5].m_nCount, -3);
    EXPECT_EQ(g_K7CANStringHistory[5].m_szTexts[0][0], 0);
}

TEST_F(TavrinStoreTest, UnterminatedTextIsCutAndTerminated)
{
    auto record = Record422(1, 1, u'a');
    // Fill the whole 512-unit field, leaving no terminator.
    std::u16string full(kTextSlotLength, u'Z');
    std::memcpy(reinterpret_cast<BYTE*>(record.get()) + offsetof(AudioStringData, Text422Texts), full.data(),
        full.size() * sizeof(char16_t));
    ASSERT_TRUE(g_StringDataStore.Store422StringData(*record));
    const auto& text = g_K7422StringHistory[1].m_szTexts[0];
    EXPECT_EQ(platform::ReadText(&text).size(), 511u);
    EXPECT_EQ(text[511], 0);
}

TEST(TavrinDisplayDataTest, StoreReturnsThePreviousRecord)
{
    AudioRadioInfo delivered;
    delivered.RadioBand = 2;
    delivered.RadioPreset = 4;
    const AudioRadioInfo previous = CDisplayData::Store(g_DisplayData.GetAudioRadioInfo(), delivered);
    EXPECT_EQ(previous.RadioBand, 0);
    EXPECT_EQ(CDisplayData::Snapshot(g_DisplayData.GetAudioRadioInfo()).RadioPreset, 4);
    // Whatever object is asked, the accessors give the one stored copy.
    CDisplayData other;
    EXPECT_EQ(other.GetAudioRadioInfo(), &g_AudioRadioInfo);
}

// A writer stores whole records and text slots while a painter reads them
// under the lock: the painter must never see a mix of two records.
TEST_F(TavrinStoreTest, PainterNeverSeesHalfARecord)
{
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 };
    std::thread painter([&] {
        while (!stop) {
            std::lock_guard lock(CDisplayData::DataLock());
            const AudioNormalInfo& info = g_AudioNormalInfo;
            if (info.Volume != info.SoundVolume || info.AudioMode != info.Mute)
                ++torn;
            const auto& slot = g_K7422StringHistory[9];
            if (slot.m_szTexts[0][0] != slot.m_szTexts[0][510])
                ++torn;
        }
    });
    auto record = Record422(9, 1, u'a');
    for (int i = 0; i < 2000; ++i) {
        AudioNormalInfo info;
        info.Volume = info.SoundVolume = i;
        info.AudioMode = info.Mute = i % kAudioModeCount;
        CDisplayData::Store(g_DisplayData.GetAudioNormalInfo(), info);
        platform::CopyText(&record->Text422Texts[0], std::u16string(511, static_cast<char16_t>(u'a' + i % 26)));
        g_StringDataStore.Store422StringData(*record);
    }
    stop = true;
    painter.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(g_DisplayData.GetAudioMode(), 1999 % kAudioModeCount);
}

TEST(TavrinGlobalsTest, BuiltInTableOrder)
{
    const std::vector<std::string> expected { "g_InstanceMutex", "theApp", "g_DisplayData", "g_DrawMain", "g_BridgeDll",
        "g_StringDataStore", "g_K7422StringHistory", "g_K7CANStringHistory" };
    EXPECT_EQ(GlobalConstructionOrder(), expected);
    // Registered messages are distinct and in the registered range.
    EXPECT_GE(WM_SH_VELKASHOW, 0xC000u);
    EXPECT_NE(WM_SH_VELKASHOW, WM_FW_DNLD_MESSAGE);
}

// The instance mutex belongs to the program's main: a test program that
// links the globals holds no lock, so a Tavrin started meanwhile runs.
TEST(TavrinGlobalsTest, TheGlobalsHoldNoInstanceLock)
{
    const std::string name = "EF2DB0270FD1"; // the mutex name's tail, in its lock file's name
    EXPECT_FALSE(velka::test::HoldsFileNamed(name));
    velka::test::ScratchDir dir;
    velka::test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().string());
    CNamedMutex mutex(kInstanceMutexName);
    EXPECT_TRUE(velka::test::HoldsFileNamed(name)); // the probe sees a held one
}

TEST(TavrinGlobalsDeathTest, DestroyedInReverseOrder)
{
    const velka::test::ScopedEnv lifetime("VELKA_TAVRIN_LIFETIME", "1");
    EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0),
        "exit g_K7CANStringHistory\nexit g_K7422StringHistory\nexit g_StringDataStore\nexit g_BridgeDll\n"
        "exit g_DrawMain\nexit g_DisplayData\nexit theApp\nexit g_InstanceMutex\n");
}

}
