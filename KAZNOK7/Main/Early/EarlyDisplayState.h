// What the earlier libraries' display databases decode, before the main
// objects turn it into the exported records. One layout for the three
// libraries: each decoder writes the fields of its own library, the rest
// stay at their defaults. A profile says whether one set serves the whole
// library or each database has its own (kSharedState).
#pragma once

#include "CEDLLCommonFiles/KAZNOK7EarlyDLL.h"
#include "KAZNOK7/Main/Early/TextState.h"

namespace early {

inline constexpr int kClimateClockLength = 18;

struct DisplayState {
    BYTE popupCode { 0 }; // 0: no popup
    int sourceFlag10 { 0 }; // a source with only one flag has this
    int sourceFlag44 { 0 };
    int sourceFlag60 { 0 };
    int sourceMode { 1 };
    int reserved { 0 };
    int popupOption { 0 }; // bit 2 of byte 2, where flags are byte 1
    int sourceBit6 { 0 }; // where flags are byte 2
    int byte6Low { 0 }; // EarlyDecoding::firstByte6Low
    int byte6High { 0 };
    int byte7Low { 0 };
    char16_t popupLine1[kPopupLineLength] {};
    char16_t popupLine2[kPopupLineLength] {};

    int volume { 0 };
    int soundValue1 { 0 };
    int soundValue2 { 0 };
    int soundValue3 { -20 };
    int soundValue4 { -20 };
    int soundValue5 { -20 };
    int soundFlag1 { 0 };
    int soundFlag2 { 0 };
    int soundByte6High { 0 };

    int clockHour { 0 }; // a packed hour and minute
    int clockMinute { 0 };
    int clockFlag { 0 }; // else a flag
    int clockMode { 0 }; // with a text and mode
    char16_t clockText[kShortTextLength] { u"0000" };

    int mediaMode { 0 };
    int usbMode { 0 };
    int ipodMode { 0 };
    char16_t mediaTime[kShortTextLength] { u"00:00" };
    char16_t usbTime[kShortTextLength] { u"00:00" };
    char16_t ipodTime[kShortTextLength] { u"00:00" };
    int mediaFlag { 0 }; // EarlyDecoding::mediaFlag
    int ipodByte5 { 0 };
    int usbByte5 { 0 };

    int radioBand { 0 };
    int radioPreset { 0 };
    int radioFlagA { 0 };
    int radioFlagB { 0 };
    int radioFlagC { 0 };
    int radioByte3 { 255 };
    char16_t frequencyText[kShortTextLength] {};

    int btFlag { 0 };
    int phoneFlag { 0 };
    int btMenuId { 1 };
    char16_t btLine1[kPopupLineLength] {};
    char16_t btLine2[kPopupLineLength] {};
    int btHigh { 0 };
    int btLow { 0 };

    int discNumber { 1 };
    int discFlags[kDiscFlagCount] {};

    // Key frames on the bus: the last 0x306B code, for its change test.
    int lastKey06B { -1 };

    TextState text;
};

struct ClimateState {
    int outsideTemp { kNoOutsideTemperature };
    int tempFlag { 0 };
    char16_t clockText[kClimateClockLength] { u"00:00" };
    double leftSetTemp { -99.0 };
    double rightSetTemp { -99.0 };
    int status0Low { 0 };
    int status1Bit2 { 0 };
    int status2Low { 12 };
    int status3High { 0 };
    int status3Bit0 { 0 }; // or the low nibble of byte 3 is 0x0D (EarlyDecoding::climateMode)
    int fanSpeed { 0 };
    int status1Bit0 { 0 };
    int status5Bits { 0 };
    int modeByte { 0 };
};

struct ModuleState {
    char16_t moduleName[kModuleTextLength] {};
    char16_t versionText[kModuleTextLength] {};
    char16_t secondVersionText[kModuleTextLength] {}; // EarlyDecoding::secondVersion
    BYTE infoByte { 0 }; // also the identity's maker (EarlyDecoding::identityMakerIsInfo)
    BYTE makerIndex { 0 };
    BYTE unitNumber { 0 };
    WORD typeIndex { 0 };
    BYTE variantLetter { 0 };
    WORD vehicleIndex { 0 };
    double voltage { 0.0 };
    int illumination { 0 };
    int illuminationLevel { 0 }; // or as it came (EarlyDecoding::illuminationAsItCame)
    int statusValue { -1 };
    int keyCode { -1 };
    int keyState { 0 };
};

// A decoded flag: 1 or 0.
constexpr int StateFlag(bool value) { return value ? 1 : 0; }
// A source mode with 0x70..0x75 kept as 0x80..0x85.
constexpr int KeptSourceMode(BYTE raw) { return raw >= 0x70 && raw <= 0x75 ? raw + 0x10 : raw; }
// A Bluetooth nibble: 1..5, else 0.
constexpr int NibbleOneToFive(int value) { return value >= 1 && value <= 5 ? value : 0; }

// What play modes 1 and 2 become in a record (3..8 are kept).
struct PlayModes {
    int one;
    int two;
};

// Everything one database decodes into.
struct DecodedState {
    DisplayState display;
    ClimateState climate;
    ModuleState module;
};

}
