// Records, callback tables and export names of the earlier K7 bridge
// libraries: KAZNOHGGRD (namespace early::hg), KAZNOK7 (early::k7) and
// KAZNOYFS (early::yfs). A host uses the set of the library it loaded: the
// records bear the 2013 names but several layouts are the family's own.
//
// Packed, little-endian, no pointers, as the 2013 records (KAZNOK7DLL.h);
// the records whose layout is the same are the 2013 types themselves.
#pragma once

#include "CEDLLCommonFiles/KAZNOK7DLL.h"

#include <cstddef>
#include <cstdint>

namespace early {

inline constexpr int kBluetoothTextLength = 256;
inline constexpr int kShortTextLength = 16; // clock, frequency texts
inline constexpr int kTextEntryCount = 8;
inline constexpr int kTextEntryLength = 512;
inline constexpr int kDiscFlagCount = 6;
inline constexpr int kExportCount = 16;

#pragma pack(push, 1)

// The same layouts as the 2013 generation.
using ::AHUSetTempInfo;
using ::AudioSetupValueInfo;
using ::ModuleIdInfo;

// The 2013 record's byte at 68 widened to the i32 the family's hosts read;
// the three bytes above it stay 0.
struct ModuleVersionInfo {
    char16_t ModuleName[kModuleTextLength] {};
    char16_t ModuleVersionText[kModuleTextLength] {};
    std::int32_t ModuleInfoValue { 0 };
};

// Disc number 1 until the head unit names one.
struct AudioDiscInfo {
    std::int32_t DiscNumber { 1 };
    std::int32_t DiscFlags[kDiscFlagCount] {};
};

struct AudioBTInfo {
    std::int32_t BluetoothOn { 0 };
    std::int32_t PhoneActive { 0 };
    std::int32_t MenuId { 0 }; // 0..4
    char16_t BluetoothText1[kBluetoothTextLength] {};
    char16_t BluetoothText2[kBluetoothTextLength] {};
};

// The iPod and USB play records: time, a 16-bit number, a flag, the mode.
struct AudioPlayInfo {
    char16_t PlayTime[kPlayTimeLength] { u"00:00" };
    std::int32_t Number { 0 };
    std::int32_t PlayFlag { 0 };
    std::int32_t PlayMode { 0 };
};
struct AudioIPODPlayInfo : AudioPlayInfo { };
struct AudioUSBPlayInfo : AudioPlayInfo { };

struct AudioRadioInfo {
    std::int32_t Band { 0 }; // 1, 2, 3; 0 none
    std::int32_t Preset { 0 }; // 0..6
    std::int32_t RadioFlag { 0 };
    std::int32_t RadioState { 0 }; // 0..3
    char16_t FrequencyText[kShortTextLength] {};
};

struct AHUCurrentTime {
    char16_t ClockText[kShortTextLength] { u"00:00" };
};

struct KeyRecordInfo {
    std::int32_t KeyType { 0 };
    std::int32_t KeyCode { -1 };
    std::int32_t KeyKind { 0 };
    std::int32_t KeyValue { -1 };
    BYTE KeyExtra { 0 };
};

// The climate status (KAZNOK7; KAZNOHGGRD adds one value).
struct AHUStatusInfo {
    std::int32_t Status { 0 }; // 0..6
    std::int32_t Intake { 0 }; // 1 or 2
    std::int32_t Flag2 { 0 };
    std::int32_t Flag3 { 0 };
    std::int32_t Flag4 { 0 };
    std::int32_t FanSpeed { 0 }; // 0..8
    std::int32_t Flag6 { 0 };
};

// KAZNOHGGRD and KAZNOK7: the popup, the source and the Bluetooth nibbles.
struct AudioNormalInfo {
    std::int32_t PopupOn { 0 };
    char16_t PopupLine1[kPopupLineLength] {};
    char16_t PopupLine2[kPopupLineLength] {};
    std::int32_t Source10 { 0 };
    std::int32_t Source44 { 0 };
    std::int32_t Source60 { 0 };
    std::int32_t PopupOption { 0 };
    std::int32_t SourceValue { 0 }; // 0..18
    std::int32_t Reserved { 0 };
    std::int32_t PopupModeA { 0 }; // 0..7
    std::int32_t PopupModeB { 0 }; // 0..8
    std::int32_t PopupModeC { 0 }; // 0..6
    std::int32_t BluetoothHigh { 0 };
    std::int32_t BluetoothLow { 0 };
};

// KAZNOK7 and KAZNOYFS: the display and phone texts without attributes.
struct AudioStringData {
    std::int32_t LineCount { 0 };
    char16_t Lines[kTextEntryCount][kTextEntryLength] {};
    std::int32_t NameCount { 0 };
    char16_t Names[kTextEntryCount][kTextEntryLength] {};
    std::int32_t Number { 0 };
};

// KAZNOK7 and KAZNOYFS.
struct AudioMediaPlayInfo {
    char16_t PlayTime[kPlayTimeLength] { u"00:00" };
    std::int32_t Number { 0 };
    std::int32_t PlayMode { 0 };
};

#pragma pack(pop)

// The host's tables: plain function pointers of the host's width, each
// taking the host's context first; any entry may be null. The first twelve
// are the same in all three, each with its library's records.
#define VELKA_EARLY_AUDIO_ENTRIES                                                                                      \
    int (*OnModuleVersion)(void* context, const ModuleVersionInfo* record);                                            \
    int (*OnModuleIdInfo)(void* context, const ModuleIdInfo* record);                                                  \
    int (*OnAudioNormalInfo)(void* context, const AudioNormalInfo* record);                                            \
    int (*OnAudioDiscInfo)(void* context, const AudioDiscInfo* record);                                                \
    int (*OnAudioSetupValueInfo)(void* context, const AudioSetupValueInfo* record);                                    \
    int (*OnAudioClockSettingInfo)(void* context, const AudioClockSettingInfo* record);                                \
    int (*OnAudioBTInfo)(void* context, const AudioBTInfo* record);                                                    \
    int (*OnAudioIPODPlayInfo)(void* context, const AudioIPODPlayInfo* record);                                        \
    int (*OnAudioUSBPlayInfo)(void* context, const AudioUSBPlayInfo* record);                                          \
    int (*OnAudioRadioInfo)(void* context, const AudioRadioInfo* record);                                              \
    int (*OnAudioMediaPlayInfo)(void* context, const AudioMediaPlayInfo* record);                                      \
    int (*OnCANStringData)(void* context, const AudioStringData* record);

// Entries 12..16 of KAZNOHGGRD and KAZNOK7: the climate unit.
#define VELKA_EARLY_CLIMATE_ENTRIES                                                                                    \
    int (*OnAHUSetTempInfo)(void* context, const AHUSetTempInfo* record);                                              \
    int (*OnAHUStatusInfo)(void* context, const AHUStatusInfo* record);                                                \
    int (*OnAHUCurrentTime)(void* context, const AHUCurrentTime* record);                                              \
    int (*OnAHUExternaltempInfo)(void* context, const AHUExternaltempInfo* record);                                    \
    int (*OnAHUShowRequest)(void* context);

namespace hg {

using ::AHUExternaltempInfo;
using ::AHUModeInfo; // the 2013 type: mode, then a flag left 0
using ::ModuleStatusInfo;
using early::AudioNormalInfo;

#pragma pack(push, 1)

// The head unit's clock.
struct AudioClockSettingInfo {
    std::int32_t Hour { 0 };
    std::int32_t Minute { 0 };
};

struct AudioMediaPlayInfo {
    char16_t PlayTime[kPlayTimeLength] { u"00:00" };
    std::int32_t Number { 0 };
    std::int32_t PlayMode { 0 };
    std::int32_t PlayFlag { 0 };
};

struct TextEntry {
    std::int32_t Attribute { 0 }; // 0..3
    char16_t Text[kTextEntryLength] {};
};
struct AudioStringData {
    std::int32_t LineCount { 0 };
    TextEntry Lines[kTextEntryCount] {};
    std::int32_t NameCount { 0 };
    TextEntry Names[kTextEntryCount] {};
    std::int32_t Number { 0 };
};

// The climate status of KAZNOK7 with one more value.
struct AHUStatusInfo : early::AHUStatusInfo {
    std::int32_t Value7 { 0 }; // 0..2
};

#pragma pack(pop)

extern "C" {
struct HGGRDCallbackTable {
    VELKA_EARLY_AUDIO_ENTRIES
    VELKA_EARLY_CLIMATE_ENTRIES // 12..16
        int (*OnAHUModeInfo)(void* context, const AHUModeInfo* record);
    int (*OnModuleStatusInfo)(void* context, const ModuleStatusInfo* record);
    int (*OnKeyRecord)(void* context, const KeyRecordInfo* record);
    int (*OnKeyEvent)(void* context, int value, int flag); // 20
};
}

} // namespace hg

namespace k7 {

using ::AHUExternaltempInfo;
using ::ModuleStatusInfo;
using early::AHUStatusInfo;
using early::AudioMediaPlayInfo;
using early::AudioNormalInfo;
using early::AudioStringData;

#pragma pack(push, 1)

// One flag; the four bytes behind it stay 0.
struct AudioClockSettingInfo {
    std::int32_t ClockFlag { 0 };
    std::int32_t Reserved { 0 };
};

#pragma pack(pop)

extern "C" {
struct K7EarlyCallbackTable {
    VELKA_EARLY_AUDIO_ENTRIES
    VELKA_EARLY_CLIMATE_ENTRIES // 12..16
        int (*OnModuleStatusInfo)(void* context, const ModuleStatusInfo* record);
    int (*OnKeyRecord)(void* context, const KeyRecordInfo* record); // 18
};
}

} // namespace k7

namespace yfs {

using early::AudioMediaPlayInfo;
using early::AudioStringData;

#pragma pack(push, 1)

struct AudioNormalInfo {
    std::int32_t PopupOn { 0 };
    char16_t PopupLine1[kPopupLineLength] {};
    char16_t PopupLine2[kPopupLineLength] {};
    std::int32_t SourceFlag { 0 };
    std::int32_t SourceValue { 0 };
    std::int32_t Reserved { 0 };
    std::int32_t PopupModeA { 0 };
    std::int32_t PopupModeB { 0 };
    std::int32_t PopupModeC { 0 };
    std::int32_t Value { 0 };
};

struct AudioClockSettingInfo {
    std::int32_t ClockFlag { 0 };
    std::int32_t ClockMode { 0 }; // 0..2
    char16_t ClockText[kShortTextLength] { u"00:00" };
};

struct AHUExternaltempInfo {
    std::int32_t OutsideTemperature { kNoOutsideTemperature };
};

// Dark until the module's first status message.
struct ModuleStatusInfo : ::ModuleStatusInfo {
    ModuleStatusInfo() { IlluminationLevel = 0; }
};

#pragma pack(pop)

extern "C" {
struct YFSCallbackTable {
    VELKA_EARLY_AUDIO_ENTRIES
    int (*OnAHUCurrentTime)(void* context, const AHUCurrentTime* record); // 12
    int (*OnAHUExternaltempInfo)(void* context, const AHUExternaltempInfo* record);
    int (*OnModuleStatusInfo)(void* context, const ModuleStatusInfo* record);
    int (*OnKeyRecord)(void* context, const KeyRecordInfo* record); // 15
};
}

} // namespace yfs

#undef VELKA_EARLY_AUDIO_ENTRIES
#undef VELKA_EARLY_CLIMATE_ENTRIES

// The layouts the family's hosts read.
static_assert(sizeof(ModuleVersionInfo) == 72);
static_assert(sizeof(ModuleIdInfo) == 75);
static_assert(sizeof(AudioSetupValueInfo) == 36);
static_assert(sizeof(AHUSetTempInfo) == 20);
static_assert(sizeof(AudioDiscInfo) == 28);
static_assert(sizeof(AudioBTInfo) == 1036);
static_assert(sizeof(AudioIPODPlayInfo) == 28 && sizeof(AudioUSBPlayInfo) == 28);
static_assert(sizeof(AudioRadioInfo) == 48);
static_assert(sizeof(AHUCurrentTime) == 32);
static_assert(sizeof(KeyRecordInfo) == 17);
static_assert(sizeof(AudioNormalInfo) == 1072);
static_assert(sizeof(AudioStringData) == 16396);
static_assert(sizeof(AudioMediaPlayInfo) == 24);
static_assert(sizeof(hg::AudioClockSettingInfo) == 8 && sizeof(k7::AudioClockSettingInfo) == 8);
static_assert(sizeof(yfs::AudioClockSettingInfo) == 40);
static_assert(sizeof(hg::AudioMediaPlayInfo) == 28);
static_assert(sizeof(hg::AudioStringData) == 16460);
static_assert(sizeof(hg::AHUStatusInfo) == 32 && sizeof(k7::AHUStatusInfo) == 28);
static_assert(sizeof(hg::AHUModeInfo) == 8);
static_assert(sizeof(hg::AHUExternaltempInfo) == 8 && sizeof(yfs::AHUExternaltempInfo) == 4);
static_assert(sizeof(hg::ModuleStatusInfo) == 16 && sizeof(yfs::ModuleStatusInfo) == 16);
static_assert(sizeof(yfs::AudioNormalInfo) == 1056);
static_assert(sizeof(hg::HGGRDCallbackTable) == 21 * sizeof(void*));
static_assert(sizeof(k7::K7EarlyCallbackTable) == 19 * sizeof(void*));
static_assert(sizeof(yfs::YFSCallbackTable) == 16 * sizeof(void*));

// The sixteen exports of every earlier library, in ordinal order
// (alphabetical), without their prefix ("KAZNOK7_" or "KAZNOYFS_").
inline constexpr const char* kExportSuffixes[kExportCount] = {
    "Create",
    "GetAHUCurrentTime",
    "GetAHUExternaltempInfo",
    "GetAudioBTInfo",
    "GetAudioClockSettingInfo",
    "GetAudioDiscInfo",
    "GetAudioIPODPlayInfo",
    "GetAudioMediaPlayInfo",
    "GetAudioNormalInfo",
    "GetAudioRadioInfo",
    "GetAudioSetupValueInfo",
    "GetAudioStringData",
    "GetAudioUSBPlayInfo",
    "Init",
    "RegisterCallbacks",
    "Remove",
};
inline constexpr const char* kK7ExportPrefix = "KAZNOK7_";
inline constexpr const char* kYFSExportPrefix = "KAZNOYFS_";

} // namespace early
