// The C boundary of the K5 bridge libraries: the records handed to the host,
// the two callback table layouts and the exports' types. Everything lives in
// namespace k5, so a host may include this beside KAZNOK7Bridge.h.
//
// Records are packed and little-endian; a record pointer given to an entry
// points into the library and is valid for that call only.
//
//   ModuleVersionInfo   97   name, version, second version (or byte 64)
//   ModuleIdInfo        71   identity and two version texts
//   ModuleStatusInfo    S1 21, S2 28, S3 28, S4 29 by build
//   KeyRecordInfo       K1 12, K2 17
//   ScreenDataInfo<D>   13 reserved, u16 length, D or 2D screen bytes, 4 reserved
#pragma once

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "platform/Types.h"

#include <cstdint>

namespace k5 {

inline constexpr int kTextChars = 16;

#pragma pack(push, 1)

// Layout A (KAZNOALP, KAZNOLCT): byte 1 of 0x2000 at offset 64.
struct ModuleVersionInfoA {
    WCHAR ModuleName[kTextChars];
    WCHAR Version[kTextChars];
    BYTE Extra;
    BYTE Reserved[32];
};

// The later builds: the second version (0x2004), then byte 1 of 0x2000.
struct ModuleVersionInfo {
    WCHAR ModuleName[kTextChars];
    WCHAR Version[kTextChars];
    WCHAR SubVersion[kTextChars];
    BYTE Extra;
};

struct ModuleIdInfo {
    BYTE MakerIndex;
    BYTE ProductNumber;
    WORD ModuleTypeIndex;
    BYTE Variant;
    WORD VehicleIndex;
    WCHAR Version[kTextChars];
    WCHAR SubVersion[kTextChars];
};

// Flags are 0 or 1; FirstFlag is 1 when byte 1 of 0x2001 is 0.
struct ModuleStatusS1 {
    double Value;
    std::int32_t FirstFlag;
    std::int32_t SecondFlag;
    std::int32_t ThirdFlag;
    BYTE Reserved; // 255
};

struct ModuleStatusS2 {
    double Value;
    std::int32_t FirstFlag;
    std::int32_t SecondFlag;
    std::int32_t ThirdFlag;
    std::int32_t FourthFlag; // -1 until the first 0x2001
    std::int32_t RawLevel; // -1 until the first 0x2001
};

struct ModuleStatusS3 {
    double Value;
    std::int32_t FirstFlag;
    std::int32_t SecondFlag;
    std::int32_t ThirdFlag;
    std::int32_t LevelPresent;
    std::int32_t Level; // 0..254
};

struct ModuleStatusS4 {
    double Value;
    std::int32_t FirstFlag;
    std::int32_t SecondFlag;
    std::int32_t ThirdFlag;
    BYTE Reserved; // 255
    std::int32_t LevelPresent;
    std::int32_t Level; // 0..254
};

struct KeyRecordK1 {
    std::int32_t Key;
    std::int32_t State;
    std::int32_t Extra; // signed byte
};

struct KeyRecordK2 {
    std::uint32_t Key;
    BYTE State;
    BYTE Padding[3];
    std::uint32_t Byte2;
    std::uint32_t Byte3;
    BYTE Byte4;
};

// D decoded bytes at most; Reserve is D (KAZNOALP, KAZNOLCT) or 2D.
template <int D, int Reserve>
struct ScreenDataInfo {
    static constexpr int kDecodedMax = D;
    BYTE Reserved[13];
    WORD ScreenLength;
    BYTE Screen[Reserve];
    BYTE Tail[4];
};

// KAZNOK7L's audio variation: 0A 10 v; v 0xFF means none given.
struct AudioVariation {
    WORD MessageId;
    BYTE Variation;
};

#pragma pack(pop)

using ScreenDataALP = ScreenDataInfo<4608, 4608>;
using ScreenDataK7L = ScreenDataInfo<3458, 2 * 3458>;
using ScreenDataYFL = ScreenDataInfo<3220, 2 * 3220>;
using ScreenDataK5 = ScreenDataInfo<3965, 2 * 3965>;
using ScreenDataRAYC = ScreenDataInfo<1164, 2 * 1164>;

static_assert(sizeof(ModuleVersionInfoA) == 97 && sizeof(ModuleVersionInfo) == 97);
static_assert(sizeof(ModuleIdInfo) == 71);
static_assert(sizeof(ModuleStatusS1) == 21 && sizeof(ModuleStatusS2) == 28);
static_assert(sizeof(ModuleStatusS3) == 28 && sizeof(ModuleStatusS4) == 29);
static_assert(sizeof(KeyRecordK1) == 12 && sizeof(KeyRecordK2) == 17);
static_assert(sizeof(ScreenDataALP) == 4627 && sizeof(ScreenDataK7L) == 6935 && sizeof(ScreenDataYFL) == 6459);
static_assert(sizeof(ScreenDataK5) == 7949 && sizeof(ScreenDataRAYC) == 2347);
static_assert(sizeof(AudioVariation) == 3);

// Result codes of the exports.
inline constexpr int kOk = 0;
inline constexpr int kRefused = 1; // RegisterCallbacks, SendKey: never; the updates: a null block
inline constexpr int kNoObjectMade = 2;
inline constexpr int kNoSuchId = 3;
inline constexpr int kInitFailed = 4;

extern "C" {

// Host-width function pointers; an entry is called only when the table and
// the entry are set. Entries run on the library's serial thread.
//
// Layout A (KAZNOALP, KAZNOLCT).
struct K5CallbackTableA {
    int (*OnModuleVersion)(void* context, const ModuleVersionInfoA* record);
    int (*OnModuleIdInfo)(void* context, const ModuleIdInfo* record);
    int (*OnModuleStatusInfo)(void* context, const void* record);
    int (*OnScreenData)(void* context, const void* record);
    int (*OnScreenState)(void* context, int state, const WCHAR* text, int screenId);
    int (*OnClimateScreen)(void* context);
    int (*OnScreenEvent)(void* context);
    int (*OnModuleKey)(void* context, const KeyRecordK1* record);
};

// Layout B (every other library). OnScreenState takes (screen id, text),
// or (screen id, sub-flag, icon flag, text) in KAZNORAYC and KAZNOYFBNOB,
// whose table is K5CallbackTableFlags.
struct K5CallbackTable {
    int (*OnModuleVersion)(void* context, const ModuleVersionInfo* record);
    int (*OnModuleIdInfo)(void* context, const ModuleIdInfo* record);
    int (*OnModuleStatusInfo)(void* context, const void* record);
    int (*OnModuleKey)(void* context, const KeyRecordK2* record);
    int (*OnScreenData)(void* context, const void* record);
    int (*OnScreenState)(void* context, int screenId, const WCHAR* text);
    int (*OnVolumeShown)(void* context, int shown);
    int (*OnDisplayCode)(void* context, int code);
};

// Layout B of KAZNORAYC and KAZNOYFBNOB.
struct K5CallbackTableFlags {
    int (*OnModuleVersion)(void* context, const ModuleVersionInfo* record);
    int (*OnModuleIdInfo)(void* context, const ModuleIdInfo* record);
    int (*OnModuleStatusInfo)(void* context, const void* record);
    int (*OnModuleKey)(void* context, const KeyRecordK2* record);
    int (*OnScreenData)(void* context, const void* record);
    int (*OnScreenState)(void* context, int screenId, int subFlag, int iconFlag, const WCHAR* text);
    int (*OnVolumeShown)(void* context, int shown);
    int (*OnDisplayCode)(void* context, int code);
};
}

static_assert(sizeof(K5CallbackTableA) == 8 * sizeof(void*) && sizeof(K5CallbackTable) == 8 * sizeof(void*));
static_assert(sizeof(K5CallbackTableFlags) == sizeof(K5CallbackTable));

using CreateFn = int (*)(int* id);
using InitFn = int (*)(int id, int port, int baud, const DeviceConfig* config);
template <class Table>
using RegisterTableFn = int (*)(int id, const Table* table, void* context);
using RegisterCallbacksFn = RegisterTableFn<K5CallbackTable>;
using RemoveFn = int (*)(int id);
// Where the build has them (README, "K5 libraries").
using SendKeyFn = int (*)(int id, int key, int state, BYTE extra);
using UpdateAudioVariationFn = int (*)(int id, const AudioVariation* variation);
using UpdateParamsFn = int (*)(int id, const DeviceConfig* config);

}
