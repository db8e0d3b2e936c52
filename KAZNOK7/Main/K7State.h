// Decoded state of a K7 bridge library: what the display database's decoders
// write and the listener reads to build the exported records. One instance
// of each per library (K7Library.h), touched only on a serial thread while it
// holds the library's delivery lock.
#pragma once

#include "CEDLLCommonFiles/KAZNOK7DLL.h"
#include "platform/Types.h"

#include <cstdint>

// Counts UTF-16 units including the terminating zero; the initial play time "0:00:00" uses 8 of
// the 16.
inline constexpr int kStateTextLength = 16;
inline constexpr int kStatePresetCount = 6;
// ParseTextFields stops after five fields, so it never fills the last three of these slots.
inline constexpr int kCanTextSlots = 8;
// Equal to the five-field limit of ReadFields, so a full 422 record uses every slot.
inline constexpr int kText422Slots = 5;

// The head unit.
struct K7DisplayState {
    BYTE PopupCode { 0 };
    std::int32_t PopupIcon { 0 };
    std::int32_t PopupButtons { 0 };
    std::int32_t PopupPhoneGroup { 0 };
    std::int32_t PopupNameFirst { 0 };
    BYTE PreviousPopupCode { 0 };
    std::int32_t Indicator[9] {};
    std::int32_t Reserved1 { 0 };
    std::int32_t Mute { 0 };
    std::int32_t Lock { 0 };
    std::int32_t SourceCode { 0 };
    std::int32_t PreviousSourceCode { 0 };
    std::int32_t Reserved2 { 0 };
    std::int32_t Volume { 0 };
    std::int32_t Reserved3[6] {};
    std::int32_t ClockHour { 0 };
    std::int32_t ClockMinute { 0 };
    std::int32_t ClockPeriod { 1 };
    std::int32_t ClockDay { 0 };
    std::int32_t ClockMonth { 0 };
    std::int32_t ClockFlags { 16 };
    std::int32_t ClockYear { 0 };
    std::int32_t MediaPlayMode { 0 };
    std::int32_t UsbPlayMode { 0 };
    std::int32_t IpodPlayMode { 0 };
    std::int32_t MyMusicPlayMode { 0 };
    std::int32_t MediaPlayState { 0 };
    std::int32_t UsbPlayState { 0 };
    std::int32_t IpodPlayState { 0 };
    std::int32_t MyMusicPlayState { 0 };
    WORD MediaPlayValue { 0 };
    WORD UsbPlayValue { 0 };
    WORD IpodPlayValue { 0 };
    WORD MyMusicPlayValue { 0 };
    WORD Reserved4[2] {};
    std::int32_t PopupLineCount { 0 };
    char16_t PopupLines[kPopupLineCount][kPopupLineLength] {};
    std::int32_t SetupCategory { 0 };
    std::int32_t SetupItem { 0 };
    std::int32_t SetupSubItem { 0 };
    std::int32_t SetupSubItemHigh { 0 };
    BYTE SetupValue { 0 };
    std::int32_t SoundField { 0 };
    std::int32_t SoundField2 { 0 };
    std::int32_t SoundField3 { 0 };
    std::int32_t RadioBand { 0 };
    std::int32_t RadioPreset { 0 };
    std::int32_t RadioScanMode { 1 };
    std::int32_t RadioStereo { 0 };
    char16_t RadioFrequencyText[kStateTextLength] {};
    char16_t RadioAmPresetTexts[kStatePresetCount][kStateTextLength] {};
    char16_t RadioFmPresetTexts[kStatePresetCount][kStateTextLength] {};
    // The four play times start as a complete text, so a record built before the first time frame
    // shows zero time and not an empty string.
    char16_t MediaPlayTime[kStateTextLength] { u"0:00:00" };
    char16_t UsbPlayTime[kStateTextLength] { u"0:00:00" };
    char16_t IpodPlayTime[kStateTextLength] { u"0:00:00" };
    char16_t MyMusicPlayTime[kStateTextLength] { u"0:00:00" };
    std::int32_t PhoneFlag { 0 };
    std::int32_t PhoneValue { 0 };
    char16_t PhoneText[kPhoneTextLength] {};
    std::int32_t PhoneValue2 { 1 };
    char16_t PhoneTexts[2][kPhoneTextLength] {};
    std::int32_t BluetoothStateHigh { 0 };
    std::int32_t BluetoothStateLow { 0 };
    WORD PhoneWord1 { 0 };
    std::int32_t PhoneNibble7 { 0 };
    std::int32_t PhoneNibble5 { 0 };
    std::int32_t PhoneBits5 { 0 };
    WORD PhoneWord3 { 0 };
    WORD DiscWord0 { 0 };
    WORD DiscWord2 { 0 };
    std::int32_t DiscFlags[7] {};
    BYTE DiscByte5 { 0 };
    std::int32_t SoundLevels[5] {};
    std::int32_t SoundVolume { 0 };
    std::int32_t SoundNibble { 0 };
    std::int32_t SetupValues[7] { 0, 0, 0, 0, 0, 0, 2 };
    std::int32_t SetupValues2[4] {};
    std::int32_t SetupBits3 { 0 };
    std::int32_t SetupWord { 0 };
    std::int32_t SourceFlag { 0 };
    std::int32_t Reserved5 { 0 };
    WORD IpodNumberA { 0 };
    WORD MyMusicNumberA { 0 };
    WORD MediaNumberB { 0 };
    WORD UsbNumberB { 0 };
    WORD IpodNumberB { 0 };
    WORD MyMusicNumberB { 0 };
    // 254 (0xFE) lies outside every range of IsListedSecondKind, so the initial value cannot pass
    // for a received kind. Plain records (0x23, 0x50) have no second kind and leave the previous
    // one here.
    std::int32_t CanTextKind2 { 254 };
    // Written before the second kind is checked, so a refused record can still change both kinds
    // while the numbers, count and texts stay those of an earlier record.
    std::int32_t CanTextKind { 32 };
    // Read high byte first and kept signed: bytes 0x01 0x2C give 300, 0xFF 0xFF give -1. Title and
    // plain records do not touch them, so they may be left over from an earlier record.
    std::int16_t CanTextNumbers[2] {};
    // Only the first CanTextCount slots belong to the latest record; ReadFields does not clear the
    // slots after them.
    std::int32_t CanTextCount { 0 };
    // A field holds at most 127 bytes, so even UTF-16 text needs no more than 64 of a slot's
    // units. A field cut off by the end of the record is kept in part: a length of 10 with 4 bytes
    // left stores those 4.
    char16_t CanTexts[kCanTextSlots][kTextSlotLength] {};
    std::int32_t SpareTextCount { 0 };
    char16_t SpareTexts[kCanTextSlots][kTextSlotLength] {};
    // Reset as soon as the 0x7F marker is found, so a record refused later leaves 0; without a
    // marker the old count stays.
    std::int32_t Text422Count { 0 };
    // A row writes only its own entries and the rest keep older values. For class 0x04 a value of
    // 0x35 gives [0] = 0x04 and [1] = 0xA3; a title byte after the row then replaces [0] with
    // 0x01.
    BYTE Text422Attributes[kText422AttributeCount] {};
    // Unlike CanTexts, a field longer than the rest of the record is left out and ends the list.
    char16_t Text422Texts[kText422Slots][kTextSlotLength] {};
    std::int32_t Can009Flag { 0 }; // kHasCan009
    std::int32_t SoundNibbleHigh { 0 }; // kHasSoundNibbleHigh
};

// The climate unit.
struct ClimateInfo {
    std::int32_t Reserved1 { 0 };
    std::int32_t OutsideTemperature { kNoOutsideTemperature };
    std::int32_t OutsideTemperatureFlag { 0 };
    BYTE ClockByte2 { 0 };
    BYTE ClockByte3 { 0 };
    BYTE ClockByte4 { 0 };
    BYTE ClockHour { 0 };
    BYTE ClockMinute { 0 };
    BYTE ClockPeriod { 0 };
    BYTE ClockNibble5 { 0 };
    double LeftSetTemperature { kSetTemperatureLow };
    double RightSetTemperature { kSetTemperatureLow };
    std::int32_t AirFlowMode { 0 };
    std::int32_t StatusBits[6] { 0, 12, 0, 0, 0, 0 }; // FanSpeed sits between [3] and [4]
    std::int32_t FanSpeed { 0 };
    std::int32_t DisplayMode { 0 };
    std::int32_t DisplayModeFlag { 0 };
    std::int32_t Can134Flag { 0 };
    std::int32_t Reserved2 { 0 };
};

// The module: identity (0x2000, 0x2009), status (0x2001), key record.
struct K7ModuleInfo {
    char16_t ModuleName[kModuleTextLength] {};
    char16_t VersionText[kModuleTextLength] {};
    // Exported twice by CK7Main: as MakerIndex of the id record and as ModuleInfoByte of the
    // version record.
    BYTE MakerIndex { 0 };
    BYTE ProductNumber { 0 };
    WORD ModuleTypeIndex { 0 };
    BYTE Variant { 0 };
    WORD VehicleIndex { 0 };
    // Reaches the host as Voltage in the module status record.
    double StatusValue { 0.0 };
    std::int32_t IlluminationOn { 0 };
    std::int32_t IlluminationLevel { 0 };
    // -1 is outside the range of a byte, so it cannot be mistaken for a received value.
    std::int32_t StatusByte2 { -1 };
    std::int32_t KeyType { 0 };
    std::int32_t KeyCode { 0 };
    std::int32_t KeyKind { 0 };
    std::int32_t KeyValue { 0 };
    BYTE KeyExtra { 0 };
};
