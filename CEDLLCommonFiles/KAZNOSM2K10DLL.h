// Records, callback table and export names of the SM bridge libraries,
// KAZNORSM2013 and KAZNORSM. Both export the same four KAZNOSM2K10_ names
// and the same table; their display-text records differ (namespaces
// sm::rsm2013 and sm::rsm), so OnDisplayText takes the loaded library's.
//
// Packed, little-endian, no pointers, as the 2013 records (KAZNOK7DLL.h);
// the version and identity records are the 2013 types themselves.
#pragma once

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "CEDLLCommonFiles/KAZNOK7DLL.h"

#include <cstdint>

namespace sm {

inline constexpr int kLineCount = 4;
inline constexpr int kFieldCount = 4;
inline constexpr int kIconCount = 2;
inline constexpr int kFieldLength = 257; // 256 characters and a terminator
inline constexpr int kTimeTextLength = 256;
inline constexpr int kEntryCount = 12;

// The family's maker and vehicle tables: 10 makers, 21 vehicles, one name
// of its own.
inline constexpr DeviceRowText kTableDifferences[] = { { 2, nullptr, u"라세티프리미어" } };
inline constexpr DeviceTableProfile kTables { 10, 21, kTableDifferences };

// Before the first module status.
inline constexpr std::int32_t kIlluminationUnknown = -1;

#pragma pack(push, 1)

using ::ModuleIdInfo;
using ::ModuleVersionInfo; // its byte: byte 1 of message 0x2000

//   0 Byte1 (i32)  4 Voltage (f64)  12 Flag558  16 Byte4  20 IlluminationOn
//   24 IlluminationLevel  28 end
struct ModuleStatusInfo {
    std::int32_t Byte1 { 0 };
    double Voltage { 0.0 };
    std::int32_t Flag558 { 0 };
    std::int32_t Byte4 { 0 };
    std::int32_t IlluminationOn { kIlluminationUnknown };
    std::int32_t IlluminationLevel { kIlluminationUnknown };
};

// One display line: two icon codes and a text for each of four fields.
struct DisplayTextLine {
    std::uint16_t Icons[kFieldCount][kIconCount] {};
    char16_t Texts[kFieldCount][kFieldLength] {};
};

// The values of a display message's header, from ExtraPresent back to
// FlagA (DisplayText2Info and both DisplayTextInfo layouts hold them).
struct DisplayFlags {
    std::int32_t FlagA { 0 };
    std::int32_t FlagB { 0 };
    std::int32_t FlagC { 0 };
    std::int32_t RangeFlag { 0 };
    std::int32_t FlagD { 0 };
    std::int32_t FlagE { 0 };
    std::int32_t FlagF { 0 };
    std::int32_t FlagG { 0 };
    std::int32_t FlagH { 0 };
    std::int32_t NumberPresent { 0 };
    std::int32_t Number { 0 };
    std::int32_t Number2 { 0 };
    std::int32_t ExtraPresent { 0 };
    std::int32_t Extra { 0 };
    std::int32_t Extra2 { 0 };
    std::int32_t Extra2Present { 0 };
    std::int32_t Extra3 { 0 };
};

// Opcodes ' ' and '!': the header values alone.
struct DisplayText2Info {
    std::int32_t Value15 { 0 };
    std::int32_t CursorLow { 0 };
    std::int32_t CursorHigh { 0 };
    DisplayFlags Flags;
};

// Opcode '5'.
struct DisplayText3Info {
    std::int32_t Byte1 { 0 };
    std::int32_t Byte2 { 0 };
    DisplayTextLine Lines[kLineCount];
};

// Opcode '%': what both libraries' records start with.
//
//   0 Index DisplayType Value2 Kind  16 Lines[4]  8304 Value15
//   8308 CursorLow CursorHigh  8316 the library's own
struct DisplayTextHead {
    std::int32_t Index { 0 };
    std::int32_t DisplayType { 0 };
    std::int32_t Value2 { 0 };
    std::int32_t Kind { 0 };
    DisplayTextLine Lines[kLineCount];
    std::int32_t Value15 { 0 };
    std::int32_t CursorLow { 0 };
    std::int32_t CursorHigh { 0 };
};

namespace rsm2013 {
//   8316 Cursor2Low Cursor2High  8324 Flags  8392 TimeText  8904 end
struct DisplayTextInfo : DisplayTextHead {
    std::int32_t Cursor2Low { 0 };
    std::int32_t Cursor2High { 0 };
    DisplayFlags Flags;
    char16_t TimeText[kTimeTextLength] {};
};
}

namespace rsm {
//   8316 Flags  8384 end: no second cursor and no time text
struct DisplayTextInfo : DisplayTextHead {
    DisplayFlags Flags;
};
}

#pragma pack(pop)

static_assert(sizeof(ModuleVersionInfo) == 69 && sizeof(ModuleIdInfo) == 75);
static_assert(sizeof(ModuleStatusInfo) == 28 && sizeof(DisplayTextLine) == 2072);
static_assert(sizeof(DisplayFlags) == 68 && sizeof(DisplayText2Info) == 80 && sizeof(DisplayText3Info) == 8296);
static_assert(sizeof(DisplayTextHead) == 8316);
static_assert(sizeof(rsm2013::DisplayTextInfo) == 8904 && sizeof(rsm::DisplayTextInfo) == 8384);

// Result codes of the exports.
inline constexpr int kOk = 0;
inline constexpr int kRefused = 1; // RegisterCallbacks: never in practice
inline constexpr int kNoObjectMade = 2;
inline constexpr int kNoSuchId = 3;
inline constexpr int kInitFailed = 4;

extern "C" {

// Host-width function pointers, each may be null; entries run on the
// library's serial thread and their results are ignored. OnDisplayText's
// record is the loaded library's DisplayTextInfo (rsm2013 or rsm), both a
// DisplayTextHead first.
struct SM2K10CallbackTable {
    int (*OnModuleVersion)(void* context, const ModuleVersionInfo* record);
    int (*OnModuleIdInfo)(void* context, const ModuleIdInfo* record);
    int (*OnDisplayText)(void* context, const void* record);
    int (*OnDisplayText2)(void* context, const DisplayText2Info* record);
    int (*OnDisplayText3)(void* context, const DisplayText3Info* record);
    int (*OnDisplayCommand)(void* context);
    int (*OnModuleStatusInfo)(void* context, const ModuleStatusInfo* record);
    int (*OnCan5B8)(void* context);
    int (*OnCan58F2)(void* context, int flag, BYTE value);
    int (*OnCan558)(void* context, int state, const ModuleStatusInfo* record);
    int (*OnCan58F)(void* context, int a, BYTE b);
    int (*OnKeyEvent)(void* context, int low, int high);
};
}
static_assert(sizeof(SM2K10CallbackTable) == kEntryCount * sizeof(void*));

using CreateFn = int (*)(int* id);
using InitFn = int (*)(int id, int port, int baud, const DeviceConfig* config);
using RegisterCallbacksFn = int (*)(int id, const SM2K10CallbackTable* table, void* context);
using RemoveFn = int (*)(int id);

inline constexpr const char* kCreateName = "KAZNOSM2K10_Create";
inline constexpr const char* kInitName = "KAZNOSM2K10_Init";
inline constexpr const char* kRegisterCallbacksName = "KAZNOSM2K10_RegisterCallbacks";
inline constexpr const char* kRemoveName = "KAZNOSM2K10_Remove";

}
