// Records that a K7 bridge library of the 2013 generation hands to its host,
// declared once for the host and both libraries (KAZNOK72013, KAZNOHGGRD2013).
//
// They cross between separately built binaries, so the layout is the
// interface: packed (no padding, 32-bit fields on odd offsets), little-endian,
// fields in this order with exactly these widths. A host copies a record with
// one byte copy of its size; no record holds a pointer.
//
// Packed fields are read and written by value only. A pointer or reference to
// one is misaligned (UBSan flags it); texts go through platform/Text.h's
// CopyText/ReadText, which copy bytewise.
#pragma once

#include "platform/Types.h"

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the records are little-endian in memory as on the link");

// Lengths of the fixed text fields, in UTF-16 units (terminator included).
inline constexpr int kPopupLineCount = 4;
inline constexpr int kPopupLineLength = 256;
inline constexpr int kPhoneTextLength = 256;
inline constexpr int kPlayTimeLength = 8;
inline constexpr int kRadioTextCount = 13; // frequency, 6 AM presets, 6 FM presets
inline constexpr int kRadioTextLength = 16;
inline constexpr int kTextSlotCount = 5;
inline constexpr int kTextSlotLength = 512;
inline constexpr int kText422AttributeCount = 10;
inline constexpr int kModuleTextLength = 17;
inline constexpr int kPictureSide = 100;
inline constexpr int kPicturePixels = kPictureSide * kPictureSide;

// Set points and outside temperature before the climate unit has said anything.
inline constexpr std::int32_t kNoOutsideTemperature = -99;
inline constexpr double kSetTemperatureLow = -99.0;
inline constexpr double kSetTemperatureHigh = 99.0;
inline constexpr std::int32_t kIlluminationLevelFull = 255;

#pragma pack(push, 1)

// The main head-unit state.
//
//   0    popup attributes, 6 x i32         2072 Indicator0..8, 9 x i32
//   24   PopupLines, 4 x wchar[256]        2108 Mute Lock AuxIcon AudioMode
//   2124 SetupCategory..SetupOption        2140 SetupRawValue (u8)
//   2141 SoundField..SoundField3Previous   2157 Volume (odd offset)
//   2161 Spare1 Spare2 SourceFlagClear     2173 SoundLevels, 5 x i32
//   2193 SoundVolume SoundMode             2201 SetupA1..A7, SetupB1..B4
//   2245 SetupA8                           2249 SetupB5           2253 end
struct AudioNormalInfo {
    std::int32_t PopupActive { 0 };
    std::int32_t PopupIcon { 0 };
    std::int32_t PopupButtons { 0 };
    std::int32_t PopupPhoneGroup { 0 };
    std::int32_t PopupNameFirst { 0 };
    std::int32_t PopupLineCount { 0 };
    char16_t PopupLines[kPopupLineCount][kPopupLineLength] {};
    std::int32_t Indicator0 { 0 };
    std::int32_t Indicator1 { 0 };
    std::int32_t Indicator2 { 0 };
    std::int32_t Indicator3 { 0 };
    std::int32_t Indicator4 { 0 };
    std::int32_t Indicator5 { 0 };
    std::int32_t Indicator6 { 0 };
    std::int32_t Indicator7 { 0 };
    std::int32_t Indicator8 { 0 };
    std::int32_t Mute { 0 };
    std::int32_t Lock { 0 };
    std::int32_t AuxIcon { 0 }; // never filled by the 2013 libraries
    std::int32_t AudioMode { 0 }; // an AudioMode code
    std::int32_t SetupCategory { 1 };
    std::int32_t SetupItem { 0 };
    std::int32_t SetupSubItem { 0 };
    std::int32_t SetupOption { 0 };
    BYTE SetupRawValue { 0 };
    std::int32_t SoundField { 0 };
    std::int32_t SoundField2 { 0 };
    std::int32_t SoundField3 { 0 };
    std::int32_t SoundField3Previous { 0 };
    std::int32_t Volume { 0 };
    std::int32_t Spare1 { 0 };
    std::int32_t Spare2 { 0 };
    std::int32_t SourceFlagClear { 1 };
    std::int32_t SoundLevels[5] {};
    std::int32_t SoundVolume { 0 };
    std::int32_t SoundMode { 0 };
    std::int32_t SetupA1 { 0 };
    std::int32_t SetupA2 { 0 };
    std::int32_t SetupA3 { 0 };
    std::int32_t SetupA4 { 0 };
    std::int32_t SetupA5 { 0 };
    std::int32_t SetupA6 { 0 };
    std::int32_t SetupA7 { 0 };
    std::int32_t SetupB1 { 0 };
    std::int32_t SetupB2 { 0 };
    std::int32_t SetupB3 { 0 };
    std::int32_t SetupB4 { 0 };
    std::int32_t SetupA8 { 0 };
    std::int32_t SetupB5 { 0 };
};

// The 5G Grandeur 2013 library's layout: the same record plus two fields at
// the end. Only the K7 2013 layout above matches the host.
struct AudioNormalInfoHG2013 : AudioNormalInfo {
    std::int32_t Can009Seen { 0 };
    std::int32_t SoundModeHigh { 0 };
};

struct AudioSetupValueInfo {
    std::int32_t SetupValue1 { 0 };
    std::int32_t SetupValue2 { 0 };
    std::int32_t SetupValue3 { 0 };
    std::int32_t SetupValue4 { 0 };
    std::int32_t SetupValue5 { 0 };
    std::int32_t SetupValue6 { 0 };
    std::int32_t SetupValue7 { 1 };
    std::int32_t SetupValue8 { 0 };
    std::int32_t SetupValue9 { 0 };
};

struct AudioClockSettingInfo {
    std::int32_t ClockHour { 0 };
    std::int32_t ClockMinute { 0 };
    std::int32_t ClockPeriodFlag { 0 };
    std::int32_t ClockDay { 0 };
    std::int32_t ClockMonth { 0 };
    std::int32_t ClockFlagsIndex { 0 };
    std::int32_t ClockYear { 0 };
};

//   0 seven i32 (PhoneWord1..PhoneValue2)   28 PhoneText1   540 PhoneText2
//   1052 PhoneWord3 (u16)                   1054 end
struct AudioBTInfo {
    std::int32_t PhoneWord1 { 0 };
    std::int32_t PhoneState { 0 };
    std::int32_t PhoneNibble5 { 0 };
    std::int32_t PhoneBits5 { 0 };
    std::int32_t PhoneFlag { 0 };
    std::int32_t PhoneValue { 0 };
    std::int32_t PhoneValue2 { 0 };
    char16_t PhoneText1[kPhoneTextLength] {};
    char16_t PhoneText2[kPhoneTextLength] {};
    WORD PhoneWord3 { 0 };
};

// One layout for the iPod, USB, My Music and media (disc) play records; the
// media record carries NumberA/NumberB swapped (see the bridge's listener).
//
//   0 PlayTime wchar[8]  16 PlayState  20 PlayMode  24 PlayValue
//   28 NumberA  32 NumberB  36 end
struct AudioPlayInfo {
    char16_t PlayTime[kPlayTimeLength] { u"0:00:00" };
    std::int32_t PlayState { 0 };
    std::int32_t PlayMode { 0 };
    std::int32_t PlayValue { 0 };
    std::int32_t NumberA { 0 };
    std::int32_t NumberB { 0 };
};
struct AudioIPODPlayInfo : AudioPlayInfo { };
struct AudioUSBPlayInfo : AudioPlayInfo { };
struct AudioMyMusicPlayInfo : AudioPlayInfo { };
struct AudioMediaPlayInfo : AudioPlayInfo { };

//   0 DiscWord0  2 DiscWord2  4 DiscIcon  8 AuxIconState  12 UsbIcon
//   16 UsbIcon2  20 BTIcon  24 DiscFlag  28 DiscByte5 (u8)
//   29 VoiceRecognition (odd offset)  33 end
struct AudioDiscInfo {
    WORD DiscWord0 { 0 };
    WORD DiscWord2 { 0 };
    std::int32_t DiscIcon { 0 };
    std::int32_t AuxIconState { 0 };
    std::int32_t UsbIcon { 0 };
    std::int32_t UsbIcon2 { 0 };
    std::int32_t BTIcon { 0 };
    std::int32_t DiscFlag { 0 };
    BYTE DiscByte5 { 0 };
    std::int32_t VoiceRecognition { 0 };
};

struct AudioRadioInfo {
    std::int32_t RadioBand { 0 }; // 1 AM, 2 FM1, 3 FM2
    std::int32_t RadioPreset { 0 };
    std::int32_t RadioStereo { 0 };
    std::int32_t RadioScanMode { 0 };
    char16_t RadioTexts[kRadioTextCount][kRadioTextLength] {};
};

//   0 CanTextCount      4 CanTexts 5 x wchar[512]
//   5124 SpareTextCount 5128 SpareTexts
//   10248 Text422Count  10252 Text422Attributes u8[10]  10262 Text422Texts
//   15382 CanTextMode CanTextKind CanTextNumber1 CanTextNumber2   15398 end
struct AudioStringData {
    std::int32_t CanTextCount { 0 };
    char16_t CanTexts[kTextSlotCount][kTextSlotLength] {};
    std::int32_t SpareTextCount { 0 };
    char16_t SpareTexts[kTextSlotCount][kTextSlotLength] {};
    std::int32_t Text422Count { 0 };
    // Zeroed too, so a copied or compared record never carries stale bytes.
    BYTE Text422Attributes[kText422AttributeCount] {};
    char16_t Text422Texts[kTextSlotCount][kTextSlotLength] {};
    std::int32_t CanTextMode { 0 }; // an AudioMode code
    std::int32_t CanTextKind { 0 };
    std::int32_t CanTextNumber1 { 0 };
    std::int32_t CanTextNumber2 { 0 };
};

// The climate unit's clock.
struct AHUCurrentTime {
    BYTE ClockByte2 { 0 };
    BYTE ClockByte3 { 0 };
    BYTE ClockByte4 { 0 };
    BYTE ClockHour { 0 };
    BYTE ClockMinute { 0 };
    BYTE ClockPeriod { 0 };
    BYTE ClockNibble5 { 0 };
    BYTE Reserved { 0 };
};

struct AHUExternaltempInfo {
    std::int32_t OutsideTemperature { kNoOutsideTemperature };
    std::int32_t OutsideTemperatureValid { 0 };
};

// -99.0 shows LO, 99.0 HI; steps of 0.5 in between.
struct AHUSetTempInfo {
    double LeftSetTemperature { kSetTemperatureLow };
    double RightSetTemperature { kSetTemperatureLow };
    std::int32_t SetTemperatureFlag { 0 };
};

struct AHUStatusInfo {
    std::int32_t AirFlowMode { 0 };
    std::int32_t AirIntake { 0 };
    std::int32_t ACOn { 0 };
    std::int32_t ClimateOn { 0 };
    std::int32_t DualOn { 0 };
    std::int32_t FanSpeed { 0 };
    std::int32_t AutoOn { 0 };
    std::int32_t AirClean { 0 };
    std::int32_t StatusFlag { 0 };
};

struct AHUModeInfo {
    std::int32_t AHUDisplayMode { 0 };
    std::int32_t AHUDisplayModeFlag { 0 };
};

struct ModuleStatusInfo {
    double Voltage { 0.0 };
    std::int32_t IlluminationOn { 0 };
    std::int32_t IlluminationLevel { kIlluminationLevelFull };
};

struct ModuleVersionInfo {
    char16_t ModuleName[kModuleTextLength] {};
    char16_t ModuleVersionText[kModuleTextLength] {};
    BYTE ModuleInfoByte { 0 };
};

//   0 MakerIndex  1 ProductNumber  2 ModuleTypeIndex (u16)  4 Variant
//   5 VehicleIndex (u16)  7 VersionText (odd offset)  41 SubVersionText  75 end
struct ModuleIdInfo {
    BYTE MakerIndex { 0 };
    BYTE ProductNumber { 0 };
    WORD ModuleTypeIndex { 0 };
    BYTE Variant { 0 };
    WORD VehicleIndex { 0 };
    char16_t VersionText[kModuleTextLength] {};
    char16_t SubVersionText[kModuleTextLength] {};
};

// Zeroed by its constructor, so a record copied before the first key event
// holds zeros and not whatever the stack held.
struct KeyRecordInfo {
    std::int32_t KeyType { 0 };
    std::int32_t KeyCode { 0 };
    std::int32_t KeyKind { 0 };
    std::int32_t KeyValue { 0 };
    BYTE KeyExtra { 0 };
};

// 100 x 100 pixels, one RGB332 byte each, row by row from the top.
struct PictureInfo {
    std::int32_t PictureKind { 0 }; // an AudioMode code
    DWORD TickCount { 0 };
    BYTE Pixels[kPicturePixels] {};
};

#pragma pack(pop)

// The head unit's source and screen. The head unit sends a raw mode byte; the
// bridge maps it with AudioModeFromRawByte.
enum AudioMode : int {
    AUDIO_MODE_OFF = 0,
    AUDIO_MODE_RADIO = 1,
    AUDIO_MODE_RADIO_PRESETS = 2,
    AUDIO_MODE_RADIO_LIST = 3,
    AUDIO_MODE_CD_PLAY = 4,
    AUDIO_MODE_CD_LIST = 5,
    AUDIO_MODE_CD_INFO = 6,
    AUDIO_MODE_CD_PLAY_2 = 7,
    AUDIO_MODE_MP3CD_PLAY = 8,
    AUDIO_MODE_MP3CD_LIST = 9,
    AUDIO_MODE_MP3CD_INFO = 10,
    AUDIO_MODE_MP3CD_PLAY_2 = 11,
    AUDIO_MODE_MP3CD_INFO_2 = 12,
    AUDIO_MODE_MP3CD_LIST_2 = 13,
    AUDIO_MODE_CD_READING = 14,
    AUDIO_MODE_CD_LOADING = 15,
    AUDIO_MODE_USB_PLAY = 16,
    AUDIO_MODE_USB_LIST = 17,
    AUDIO_MODE_USB_INFO = 18,
    AUDIO_MODE_USB_PLAY_2 = 19,
    AUDIO_MODE_USB_INFO_2 = 20,
    AUDIO_MODE_USB_LIST_2 = 21,
    AUDIO_MODE_USB_READING = 22,
    AUDIO_MODE_MYMUSIC_PLAY = 23,
    AUDIO_MODE_MYMUSIC_LIST = 24,
    AUDIO_MODE_MYMUSIC_LIST_2 = 25,
    AUDIO_MODE_MYMUSIC_INFO = 26,
    AUDIO_MODE_IPOD_PLAY = 27,
    AUDIO_MODE_IPOD_LIST = 28,
    AUDIO_MODE_IPOD_LIST_2 = 29,
    AUDIO_MODE_IPOD_READING = 30,
    AUDIO_MODE_AUX = 31,
    AUDIO_MODE_BT_AUDIO = 32,
    AUDIO_MODE_PHONE_MENU = 33,
    AUDIO_MODE_PHONE_RECENT_CALLS = 34,
    AUDIO_MODE_PHONE_BOOK = 35,
    AUDIO_MODE_PHONE_BOOK_2 = 36,
    AUDIO_MODE_PHONE_INCOMING_CALL = 37,
    AUDIO_MODE_PHONE_OUTGOING_CALL = 38,
    AUDIO_MODE_SETUP = 39,
};

inline constexpr int kAudioModeCount = 40;

// Raw mode byte of each code, indexed by code; code 0 has none (every byte
// not listed here means AUDIO_MODE_OFF).
inline constexpr BYTE kAudioModeRawBytes[kAudioModeCount] = {
    0x00, // AUDIO_MODE_OFF: unused
    0x01, 0x02, 0x03, // radio
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, // disc
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, // USB
    0x60, 0x61, 0x62, 0x63, // My Music
    0x70, 0x71, 0x72, 0x74, // iPod
    0x80, 0x88, // AUX, Bluetooth audio
    0x90, 0x91, 0x92, 0x93, 0x94, 0x95, // phone
    0xE0, // setup
};

constexpr AudioMode AudioModeFromRawByte(BYTE raw)
{
    for (int code = AUDIO_MODE_RADIO; code < kAudioModeCount; ++code) {
        if (kAudioModeRawBytes[code] == raw)
            return static_cast<AudioMode>(code);
    }
    return AUDIO_MODE_OFF;
}

// The AudioNormalInfo layout a library exports, picked by its profile.
template <bool GrandeurLayout>
struct AudioNormalInfoLayout {
    using type = AudioNormalInfo;
};
template <>
struct AudioNormalInfoLayout<true> {
    using type = AudioNormalInfoHG2013;
};
