// Navigation-maker and vehicle tables, the validators of the configuration
// block (message 0x1009) and of the module's identity (message 0x2009), the
// name lookups and the model-text parsers.
//
// One master list: 28 makers and 64 vehicles. Every library's tables are its
// first rows (a profile gives the counts), some with texts of their own in
// place of the master's. The common tables, those of the main program and the
// K7 2013 libraries, are one array of 180 texts over the first 62 vehicles, so
// codes and names share a base:
//
//   rows   0..27   maker codes      "__", "FN", ... (maker i at row i)
//   rows  28..89   vehicle codes    "___", "GML", ... (vehicle v at row 28 + v)
//   rows  90..117  maker names      "N/A", "프리넥스", ...
//   rows 118..179  vehicle names    "N/A", "대우(통합)", ...
//
// Validate the indexes, then index the rows. No validator or lookup reaches
// past the master list, whatever counts a profile claims.
#pragma once

#include "platform/Types.h"

#include <array>
#include <span>

inline constexpr int kMasterMakerCount = 28;
inline constexpr int kMasterVehicleCount = 64;

inline constexpr int kMakerCount = 28;
inline constexpr int kVehicleCount = 62;
inline constexpr int kMakerCodeRow = 0;
inline constexpr int kVehicleCodeRow = kMakerCodeRow + kMakerCount;
inline constexpr int kMakerNameRow = kVehicleCodeRow + kVehicleCount;
inline constexpr int kVehicleNameRow = kMakerNameRow + kMakerCount;
inline constexpr int kDeviceTableRows = kVehicleNameRow + kVehicleCount;
static_assert(kDeviceTableRows == 180);
static_assert(kMakerCount <= kMasterMakerCount && kVehicleCount <= kMasterVehicleCount);

// The common tables: the master's texts, in the layout above.
extern const std::array<const char16_t*, kDeviceTableRows> g_DeviceTable;

// Vehicle index of the module type "CAN" (module types index the vehicle rows).
inline constexpr int kModuleTypeCan = 17;

// A vehicle row whose texts differ from the master's in one library; a null
// text is the master's.
struct DeviceRowText {
    int vehicle;
    const char16_t* code;
    const char16_t* name;
};

// Table sizes of one build, and its own texts.
struct DeviceTableProfile {
    int makerCount;
    int vehicleCount;
    std::span<const DeviceRowText> differences {};
};
// The common tables name row 52 by its first vehicle only.
inline constexpr DeviceRowText kCommonDifferences[] = { { 52, nullptr, u"뉴 쏘렌토 R" } };
inline constexpr DeviceTableProfile kProfileK72013 { kMakerCount, 62, kCommonDifferences }; // and the main program
inline constexpr DeviceTableProfile kProfileHGGRD2013 { kMakerCount, 58, kCommonDifferences };

#pragma pack(push, 1)
// Message 0x1009, id included; the host leaves MessageId 0 and the sender
// writes 0x1009 there.
//
//   0 MessageId (u16)  2 MakerIndex  3 ProductNumber  4 VehicleIndex (u16)
//   6 ParamA (0..64)   7 ParamB (u16, 1..4999, odd offset)   9 end
struct DeviceConfig {
    WORD MessageId { 0 };
    BYTE MakerIndex { 0 };
    BYTE ProductNumber { 0 };
    WORD VehicleIndex { 0 };
    BYTE ParamA { 0 };
    WORD ParamB { 0 };
};
#pragma pack(pop)
static_assert(sizeof(DeviceConfig) == 9);

inline constexpr int kDeviceConfigSize = 9;
inline constexpr int kParamAMax = 64;
inline constexpr int kParamBMin = 1;
inline constexpr int kParamBMax = 4999;

// A block laid out as message 0x2009 with its id:
//
//   0 id (u16)  2 MakerIndex  3 ProductNumber  4 ModuleTypeIndex (u16)
//   6 Variant   7 VehicleIndex (u16)  9 version in tenths
//
// The validator reads bytes 2..8. Users holding only the body place it after
// two bytes of room.
inline constexpr int kModuleIdBlockSize = 10;

// 9 bytes; TRUE when given, the maker and vehicle are inside the profile's
// tables and ParamA/ParamB are in range. ProductNumber is not tested.
BOOL IsValidDeviceConfig(const void* block, DeviceTableProfile profile = kProfileK72013);
// TRUE when given and maker, module type and vehicle are inside the tables.
BOOL IsValidModuleIdInfo(const void* block, DeviceTableProfile profile = kProfileK72013);
// Nothing calls these two: maker at byte 3, 16-bit vehicle at byte 4 or 5.
BOOL IsValidMakerVehicleAt4(const void* block, DeviceTableProfile profile = kProfileK72013);
BOOL IsValidMakerVehicleAt5(const void* block, DeviceTableProfile profile = kProfileK72013);

// The name, or "N/A" outside the profile's table.
LPCWSTR GetNaviMakerName(int index, DeviceTableProfile profile = kProfileK72013);
LPCWSTR GetVehicleTypeName(int index, DeviceTableProfile profile = kProfileK72013);
// The code, or row 0's ("__", "___") outside the profile's table.
LPCWSTR GetNaviMakerCode(int index, DeviceTableProfile profile = kProfileK72013);
LPCWSTR GetVehicleTypeCode(int index, DeviceTableProfile profile = kProfileK72013);

// Model texts such as "K7A" or "12SM3B": digits are dropped from both ends,
// the last letter gives the suffix value and what precedes it a vehicle
// index. 0 when the text is null, too short or not in the tables.
int ParseModelSuffix(LPCWSTR text);
int ParseModelPrefix(LPCWSTR text);
