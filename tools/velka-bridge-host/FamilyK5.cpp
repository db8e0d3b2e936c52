// The K5 family as the host sees it: the five KAZNOK5_ exports, the layout-B
// K5CallbackTable and the fields of every record it passes. The host's table
// names KAZNOK5's status (S4) and screen records where the library's header
// leaves them untyped (their layout is the build's).
#include "tools/velka-bridge-host/FamilyK5.h"

#include "CECommonFiles/DeviceInfo/K5DeviceTables.h"
#include "CEDLLCommonFiles/KAZNOK5Bridge.h"
#include "tools/velka-bridge-host/EntryThunk.h"

#include <cstddef>
#include <type_traits>

namespace velka::bridgehost {

namespace {

constexpr Field kVersionFields[] = {
    VELKA_FIELD(k5::ModuleVersionInfo, ModuleName),
    VELKA_FIELD(k5::ModuleVersionInfo, Version),
    VELKA_FIELD(k5::ModuleVersionInfo, SubVersion),
    VELKA_FIELD(k5::ModuleVersionInfo, Extra),
};
constexpr Field kIdFields[] = {
    VELKA_FIELD(k5::ModuleIdInfo, MakerIndex),
    VELKA_FIELD(k5::ModuleIdInfo, ProductNumber),
    VELKA_FIELD(k5::ModuleIdInfo, ModuleTypeIndex),
    VELKA_FIELD(k5::ModuleIdInfo, Variant),
    VELKA_FIELD(k5::ModuleIdInfo, VehicleIndex),
    VELKA_FIELD(k5::ModuleIdInfo, Version),
    VELKA_FIELD(k5::ModuleIdInfo, SubVersion),
};
constexpr Field kStatusFields[] = {
    VELKA_FIELD(k5::ModuleStatusS4, Value),
    VELKA_FIELD(k5::ModuleStatusS4, FirstFlag),
    VELKA_FIELD(k5::ModuleStatusS4, SecondFlag),
    VELKA_FIELD(k5::ModuleStatusS4, ThirdFlag),
    VELKA_FIELD(k5::ModuleStatusS4, LevelPresent),
    VELKA_FIELD(k5::ModuleStatusS4, Level),
};
constexpr Field kKeyFields[] = {
    VELKA_FIELD(k5::KeyRecordK2, Key),
    VELKA_FIELD(k5::KeyRecordK2, State),
    VELKA_FIELD(k5::KeyRecordK2, Byte2),
    VELKA_FIELD(k5::KeyRecordK2, Byte3),
    VELKA_FIELD(k5::KeyRecordK2, Byte4),
};
constexpr Field kScreenFields[] = {
    VELKA_FIELD(k5::ScreenDataK5, ScreenLength),
    VELKA_FIELD(k5::ScreenDataK5, Screen),
};

}

template <>
struct RecordFields<k5::ModuleVersionInfo> : FieldsAre<kVersionFields> {
};
template <>
struct RecordFields<k5::ModuleIdInfo> : FieldsAre<kIdFields> {
};
template <>
struct RecordFields<k5::ModuleStatusS4> : FieldsAre<kStatusFields> {
};
template <>
struct RecordFields<k5::KeyRecordK2> : FieldsAre<kKeyFields> {
};
template <>
struct RecordFields<k5::ScreenDataK5> : FieldsAre<kScreenFields> {
};

namespace {

static_assert(
    std::is_same_v<CreateFn,
        k5::CreateFn> && std::is_same_v<InitFn, k5::InitFn> && std::is_same_v<RemoveFn, k5::RemoveFn> && std::is_same_v<SendKeyFn, k5::SendKeyFn>);

// K5CallbackTable with KAZNOK5's record types.
struct K5TableK5 {
    int (*OnModuleVersion)(void*, const k5::ModuleVersionInfo*);
    int (*OnModuleIdInfo)(void*, const k5::ModuleIdInfo*);
    int (*OnModuleStatusInfo)(void*, const k5::ModuleStatusS4*);
    int (*OnModuleKey)(void*, const k5::KeyRecordK2*);
    int (*OnScreenData)(void*, const k5::ScreenDataK5*);
    int (*OnScreenState)(void*, int, const WCHAR*);
    int (*OnVolumeShown)(void*, int);
    int (*OnDisplayCode)(void*, int);
};
static_assert(sizeof(K5TableK5) == sizeof(k5::K5CallbackTable));

constexpr EntryInfo kEntries[] = {
    { "OnModuleVersion", "" },
    { "OnModuleIdInfo", "" },
    { "OnModuleStatusInfo", "" },
    { "OnModuleKey", "" },
    { "OnScreenData", "" },
    { "OnScreenState", "screen text" },
    { "OnVolumeShown", "shown" },
    { "OnDisplayCode", "code" },
};

const K5TableK5 kTable {
    &EntryThunk<0>,
    &EntryThunk<1>,
    &EntryThunk<2>,
    &EntryThunk<3>,
    &EntryThunk<4>,
    &EntryThunk<5>,
    &EntryThunk<6>,
    &EntryThunk<7>,
};
static_assert(std::size(kEntries) * sizeof(void*) == sizeof(K5TableK5), "one name per entry");

constexpr LibraryInfo kLibraries[] = {
    { "KAZNOK5", kProfileKAZNOK5 },
};

constexpr const char* kExports[]
    = { "KAZNOK5_Create", "KAZNOK5_Init", "KAZNOK5_RegisterCallbacks", "KAZNOK5_Remove", "KAZNOK5_SendKey" };

int RegisterCallbacks(FARPROC function, int id, IEntrySink* sink)
{
    // The same entries in the same order; only the record types are named.
    using Register = int (*)(int, const K5TableK5*, void*);
    return reinterpret_cast<Register>(function)(id, &kTable, sink);
}

}

const BridgeFamily kFamilyK5 {
    "K5",
    "KAZNOK5_",
    kExports,
    kLibraries,
    kEntries,
    true,
    &RegisterCallbacks,
};

}
