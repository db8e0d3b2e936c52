// The earlier libraries' records as a host reads them: where each field lies
// and what a record holds before the first message.
#include "CEDLLCommonFiles/KAZNOK7EarlyDLL.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// A record's bytes at an offset, read as the host does (bytewise, packed).
std::u16string TextAt(const void* record, std::size_t offset)
{
    // Byte pointers make any offset readable, even one that is not aligned for a two-byte unit.
    const auto* bytes = static_cast<const unsigned char*>(record) + offset;
    std::u16string text;
    // Ends at the first zero unit and knows no other limit, so the offset must be that of a
    // terminated text. Units are put together low byte first: 0x30, 0x00 is u'0'.
    for (;; bytes += 2) {
        const char16_t unit = static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
        if (unit == 0)
            return text;
        text += unit;
    }
}
// A value at an offset, copied out bytewise.
template <class Value>
Value At(const void* record, std::size_t offset)
{
    // Left unset because memcpy fills it completely. Copying bytes needs a trivially copyable
    // Value, and avoids reading a double through a pointer that may be misaligned.
    Value value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}
// Fixes the type at four bytes, so each offset below is checked against the width the host reads.
std::int32_t Int32At(const void* record, std::size_t offset) { return At<std::int32_t>(record, offset); }
double DoubleAt(const void* record, std::size_t offset) { return At<double>(record, offset); }

TEST(EarlyRecords, FieldsLieWhereTheHostReadsThem)
{
    struct Case {
        const char* field;
        std::size_t offset;
        std::size_t expected;
    };
    // Record offsets are plain byte counts, while table entries are counted in pointers so that
    // they hold for 32-bit and 64-bit builds alike. In AudioStringData, NameCount at 8196 is 4 +
    // 8192 and Number at 16392 is twice 8196; the hg form is 32 bytes longer in each half, giving
    // 8228 and 16456. A field added or widened in front of any of these shifts it and fails here.
    const Case cases[] = {
        { "AudioNormalInfo.PopupLine2", offsetof(early::AudioNormalInfo, PopupLine2), 516 },
        { "AudioNormalInfo.Source10", offsetof(early::AudioNormalInfo, Source10), 1028 },
        { "AudioNormalInfo.SourceValue", offsetof(early::AudioNormalInfo, SourceValue), 1044 },
        { "AudioNormalInfo.BluetoothLow", offsetof(early::AudioNormalInfo, BluetoothLow), 1068 },
        { "yfs AudioNormalInfo.SourceValue", offsetof(early::yfs::AudioNormalInfo, SourceValue), 1032 },
        { "yfs AudioNormalInfo.Value", offsetof(early::yfs::AudioNormalInfo, Value), 1052 },
        { "AudioBTInfo.BluetoothText2", offsetof(early::AudioBTInfo, BluetoothText2), 524 },
        { "AudioRadioInfo.FrequencyText", offsetof(early::AudioRadioInfo, FrequencyText), 16 },
        { "AudioStringData.NameCount", offsetof(early::AudioStringData, NameCount), 8196 },
        { "AudioStringData.Number", offsetof(early::AudioStringData, Number), 16392 },
        { "hg AudioStringData.NameCount", offsetof(early::hg::AudioStringData, NameCount), 8228 },
        { "hg AudioStringData.Number", offsetof(early::hg::AudioStringData, Number), 16456 },
        { "hg AudioMediaPlayInfo.PlayFlag", offsetof(early::hg::AudioMediaPlayInfo, PlayFlag), 24 },
        { "yfs AudioClockSettingInfo.ClockText", offsetof(early::yfs::AudioClockSettingInfo, ClockText), 8 },
        { "ModuleVersionInfo.ModuleInfoValue", offsetof(early::ModuleVersionInfo, ModuleInfoValue), 68 },
        { "KeyRecordInfo.KeyExtra", offsetof(early::KeyRecordInfo, KeyExtra), 16 },
        { "HGGRDCallbackTable.OnKeyEvent", offsetof(early::hg::HGGRDCallbackTable, OnKeyEvent), 20 * sizeof(void*) },
        { "HGGRDCallbackTable.OnAHUModeInfo", offsetof(early::hg::HGGRDCallbackTable, OnAHUModeInfo),
            17 * sizeof(void*) },
        { "K7EarlyCallbackTable.OnModuleStatusInfo", offsetof(early::k7::K7EarlyCallbackTable, OnModuleStatusInfo),
            17 * sizeof(void*) },
        { "YFSCallbackTable.OnAHUCurrentTime", offsetof(early::yfs::YFSCallbackTable, OnAHUCurrentTime),
            12 * sizeof(void*) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.offset, c.expected) << c.field;
}

TEST(EarlyRecords, DefaultsBeforeTheFirstMessage)
{
    // The records are created without values, so what is read back comes from the types' own
    // defaults. They are read by offset, as the host does, and not by field name.
    const early::AudioDiscInfo disc;
    EXPECT_EQ(Int32At(&disc, 0), 1) << "disc number";
    const early::k7::AHUExternaltempInfo outside;
    EXPECT_EQ(Int32At(&outside, 0), -99);
    const early::yfs::AHUExternaltempInfo yfsOutside;
    EXPECT_EQ(Int32At(&yfsOutside, 0), -99);
    const early::AHUSetTempInfo setTemp;
    EXPECT_EQ(DoubleAt(&setTemp, 0), -99.0);
    // Both doubles must start at -99, the second right after the eight bytes of the first.
    EXPECT_EQ(DoubleAt(&setTemp, 8), -99.0);
    const early::AudioSetupValueInfo setup;
    // Six four-byte values come before it: 6 * 4 = 24.
    EXPECT_EQ(Int32At(&setup, 24), 1) << "the seventh value";

    const early::AudioIPODPlayInfo ipod;
    const early::AudioUSBPlayInfo usb;
    const early::AudioMediaPlayInfo media;
    const early::hg::AudioMediaPlayInfo hgMedia;
    const early::AHUCurrentTime time;
    const early::yfs::AudioClockSettingInfo clock;
    // The text comes first in these records except in the yfs clock, where it starts at offset 8,
    // as the offset test above confirms.
    for (const std::u16string& text : { TextAt(&ipod, 0), TextAt(&usb, 0), TextAt(&media, 0), TextAt(&hgMedia, 0),
             TextAt(&time, 0), TextAt(&clock, 8) })
        EXPECT_EQ(text, u"00:00");

    const early::hg::ModuleStatusInfo hgStatus;
    const early::k7::ModuleStatusInfo k7Status;
    const early::yfs::ModuleStatusInfo yfsStatus;
    EXPECT_EQ(Int32At(&hgStatus, 12), 255);
    EXPECT_EQ(Int32At(&k7Status, 12), 255);
    // The yfs record differs from the other two at the same offset: it starts at 0 where they
    // start at 255, so the default cannot be shared between the three.
    EXPECT_EQ(Int32At(&yfsStatus, 12), 0) << "dark until the first status message";

    const early::KeyRecordInfo key;
    EXPECT_EQ(Int32At(&key, 4), -1);
    EXPECT_EQ(Int32At(&key, 12), -1);
}

TEST(EarlyRecords, WidenedRecordsCarryAZeroTail)
{
    const early::ModuleVersionInfo version;
    const early::k7::AudioClockSettingInfo clock;
    const early::hg::AHUModeInfo mode;
    // Offset 68 is ModuleInfoValue, and the other two tails begin behind the first four bytes.
    // They must be 0 from the start, since a host reading the wider form would otherwise pick up
    // stray values before the first message.
    EXPECT_EQ(Int32At(&version, 68), 0);
    EXPECT_EQ(Int32At(&clock, 4), 0);
    EXPECT_EQ(Int32At(&mode, 4), 0);
}

TEST(EarlyRecords, SixteenExportsInOrdinalOrder)
{
    // Starts at 1 because each suffix is compared with the one before it. The std::string copies
    // make this a comparison of text, not of pointers, and the strict less-than also rules out
    // duplicates.
    for (int i = 1; i < early::kExportCount; ++i)
        EXPECT_LT(std::string(early::kExportSuffixes[i - 1]), std::string(early::kExportSuffixes[i]));
}

}
