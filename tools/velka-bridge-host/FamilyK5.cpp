// The K5 libraries as the host sees them: one family entry per library, as
// each has its own records (status S1-S4, key K1/K2, screen size), table
// layout (A, B, B with flags) and export set (SendKey where it takes keys;
// UpdateAudioVariation and UpdateParams are bound where present).
#include "tools/velka-bridge-host/FamilyK5.h"

#include "CEDLLCommonFiles/KAZNOK5Bridge.h"
#include "KAZNOK5/Main/K5Profiles.h"
#include "tools/velka-bridge-host/EntryThunk.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace velka::bridgehost {

namespace {

// Layout A has a version record of its own with no SubVersion, so it can't share the list of the
// other layouts.
constexpr Field kVersionFieldsA[] = {
    VELKA_FIELD(k5::ModuleVersionInfoA, ModuleName),
    VELKA_FIELD(k5::ModuleVersionInfoA, Version),
    VELKA_FIELD(k5::ModuleVersionInfoA, Extra),
};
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
// What every status layout begins with.
#define VELKA_K5_STATUS_FIELDS(Status)                                                                                 \
    VELKA_FIELD(Status, Value), VELKA_FIELD(Status, FirstFlag), VELKA_FIELD(Status, SecondFlag),                       \
        VELKA_FIELD(Status, ThirdFlag)
constexpr Field kStatusS1Fields[] = { VELKA_K5_STATUS_FIELDS(k5::ModuleStatusS1) };
// S2 follows the four shared fields with FourthFlag and RawLevel, where S3 and S4 have
// LevelPresent and Level.
constexpr Field kStatusS2Fields[] = {
    VELKA_K5_STATUS_FIELDS(k5::ModuleStatusS2),
    VELKA_FIELD(k5::ModuleStatusS2, FourthFlag),
    VELKA_FIELD(k5::ModuleStatusS2, RawLevel),
};
constexpr Field kStatusS3Fields[] = {
    VELKA_K5_STATUS_FIELDS(k5::ModuleStatusS3),
    VELKA_FIELD(k5::ModuleStatusS3, LevelPresent),
    VELKA_FIELD(k5::ModuleStatusS3, Level),
};
// S4 names the same fields as S3, but it is another struct. The macro takes the struct as its
// argument, so a list describes one layout and can't stand in for the other.
constexpr Field kStatusS4Fields[] = {
    VELKA_K5_STATUS_FIELDS(k5::ModuleStatusS4),
    VELKA_FIELD(k5::ModuleStatusS4, LevelPresent),
    VELKA_FIELD(k5::ModuleStatusS4, Level),
};
#undef VELKA_K5_STATUS_FIELDS
constexpr Field kKeyK1Fields[] = {
    VELKA_FIELD(k5::KeyRecordK1, Key),
    VELKA_FIELD(k5::KeyRecordK1, State),
    VELKA_FIELD(k5::KeyRecordK1, Extra),
};
constexpr Field kKeyK2Fields[] = {
    VELKA_FIELD(k5::KeyRecordK2, Key),
    VELKA_FIELD(k5::KeyRecordK2, State),
    VELKA_FIELD(k5::KeyRecordK2, Byte2),
    VELKA_FIELD(k5::KeyRecordK2, Byte3),
    VELKA_FIELD(k5::KeyRecordK2, Byte4),
};

}

// The unnamed namespace is closed before these specialisations because a template may be
// specialised only in a namespace that encloses it. They also have to come before the thunks
// below, the first code that could need them.
template <>
struct RecordFields<k5::ModuleVersionInfoA> : FieldsAre<kVersionFieldsA> {
};
template <>
struct RecordFields<k5::ModuleVersionInfo> : FieldsAre<kVersionFields> {
};
template <>
struct RecordFields<k5::ModuleIdInfo> : FieldsAre<kIdFields> {
};
template <>
struct RecordFields<k5::ModuleStatusS1> : FieldsAre<kStatusS1Fields> {
};
template <>
struct RecordFields<k5::ModuleStatusS2> : FieldsAre<kStatusS2Fields> {
};
template <>
struct RecordFields<k5::ModuleStatusS3> : FieldsAre<kStatusS3Fields> {
};
template <>
struct RecordFields<k5::ModuleStatusS4> : FieldsAre<kStatusS4Fields> {
};
template <>
struct RecordFields<k5::KeyRecordK1> : FieldsAre<kKeyK1Fields> {
};
template <>
struct RecordFields<k5::KeyRecordK2> : FieldsAre<kKeyK2Fields> {
};
// One partial specialisation covers every screen size. Its field list depends on D and Reserve, so
// it can't be a namespace-scope array like the others and is a static member here.
template <int D, int Reserve>
struct RecordFields<k5::ScreenDataInfo<D, Reserve>> {
    using Screen = k5::ScreenDataInfo<D, Reserve>;
    static constexpr Field kFields[] = {
        VELKA_FIELD(Screen, ScreenLength),
        VELKA_FIELD(Screen, Screen),
    };
    // The span refers to a static array, so it stays valid after the call.
    static std::span<const Field> Get() { return kFields; }
};

namespace {

// The host has one set of function types for these exports. A family that differed would be called
// through the wrong type, which is undefined, so a mismatch stops the build.
static_assert(
    std::is_same_v<CreateFn,
        k5::CreateFn> && std::is_same_v<InitFn, k5::InitFn> && std::is_same_v<RemoveFn, k5::RemoveFn> && std::is_same_v<SendKeyFn, k5::SendKeyFn>);

// The position is the link between a name and its callback: entry i here belongs to the slot that
// holds thunk i in MakeTable. In layout A the key entry is last, at index 7, and the screen record
// is at 3.
constexpr EntryInfo kEntriesA[] = {
    { "OnModuleVersion", "" },
    { "OnModuleIdInfo", "" },
    { "OnModuleStatusInfo", "" },
    { "OnScreenData", "" },
    { "OnScreenState", "state text screen" },
    { "OnClimateScreen", "" },
    { "OnScreenEvent", "" },
    { "OnModuleKey", "" },
};
// Here the key entry moves up to index 3, which pushes the screen record to 4 and the screen state
// to 5.
constexpr EntryInfo kEntriesB[] = {
    { "OnModuleVersion", "" },
    { "OnModuleIdInfo", "" },
    { "OnModuleStatusInfo", "" },
    { "OnModuleKey", "" },
    { "OnScreenData", "" },
    { "OnScreenState", "screen text" },
    { "OnVolumeShown", "shown" },
    { "OnDisplayCode", "code" },
};
// Names and order are those of layout B; the difference is OnScreenState, which has four words
// here and two there.
constexpr EntryInfo kEntriesFlags[] = {
    { "OnModuleVersion", "" },
    { "OnModuleIdInfo", "" },
    { "OnModuleStatusInfo", "" },
    { "OnModuleKey", "" },
    { "OnScreenData", "" },
    { "OnScreenState", "screen sub icon text" },
    { "OnVolumeShown", "shown" },
    { "OnDisplayCode", "code" },
};

// The export sets (the velka_bridge lines of the family's CMakeLists.txt): the
// frame's four, SendKey from layout B on, and UpdateAudioVariation or
// UpdateParams where the profile has them.
#define VELKA_K5_FRAME "KAZNOK5_Create", "KAZNOK5_Init", "KAZNOK5_RegisterCallbacks", "KAZNOK5_Remove"
constexpr const char* kExportsFrame[] = { VELKA_K5_FRAME };
constexpr const char* kExportsKeys[] = { VELKA_K5_FRAME, "KAZNOK5_SendKey" };
constexpr const char* kExportsVariation[] = { VELKA_K5_FRAME, "KAZNOK5_SendKey", "KAZNOK5_UpdateAudioVariation" };
constexpr const char* kExportsParams[] = { VELKA_K5_FRAME, "KAZNOK5_SendKey", "KAZNOK5_UpdateParams" };
#undef VELKA_K5_FRAME

// Picks the export set from the profile's constants. Families are told apart by their exact set,
// so a name too many or too few would keep a library from being matched.
template <class Profile>
constexpr std::span<const char* const> ExportsOf()
{
    // Layout A is tested first and gets the bare frame whatever its other constants say, as it has
    // no SendKey.
    if (Profile::kLayoutA)
        return kExportsFrame;
    if (Profile::kUpdateAudioVariation)
        return kExportsVariation;
    if (Profile::kUpdateParams)
        return kExportsParams;
    return kExportsKeys;
}

// Each profile gets its own instance, with its own table, info and registration function, so a
// BridgeFamily needs no knowledge of the table type behind it.
template <class Profile>
struct Library {
    // The library's own table type (a call through another is undefined);
    // the entries KAZNOK5Bridge.h declares with `const void*` read the
    // build's status and screen records.
    using Table = std::conditional_t<Profile::kLayoutA, k5::K5CallbackTableA,
        std::conditional_t<Profile::kHasDisplayCode, k5::K5CallbackTableFlags, k5::K5CallbackTable>>;
    using Status = typename Profile::Status;
    using Screen = typename Profile::Screen;

    static constexpr Table MakeTable()
    {
        // The two initialisers fit different table types, so the choice has to be `if constexpr`,
        // which drops the branch that would not compile. Status is at index 2 in both; the screen
        // record is at 3 in layout A and at 4 otherwise. Those two slots name their record type,
        // as the declared parameter does not.
        if constexpr (Profile::kLayoutA)
            return { &EntryThunk<0>, &EntryThunk<1>, &RecordThunk<2, Status>, &RecordThunk<3, Screen>, &EntryThunk<4>,
                &EntryThunk<5>, &EntryThunk<6>, &EntryThunk<7> };
        else
            return { &EntryThunk<0>, &EntryThunk<1>, &RecordThunk<2, Status>, &EntryThunk<3>, &RecordThunk<4, Screen>,
                &EntryThunk<5>, &EntryThunk<6>, &EntryThunk<7> };
    }
    // The library is handed this table's address, so it is a static object and not a local one.
    static constexpr Table kTable = MakeTable();
    static constexpr LibraryInfo kInfo[] = { VELKA_LIBRARY_INFO(Profile) };

    static int RegisterCallbacks(FARPROC function, int id, IEntrySink* sink)
    {
        return reinterpret_cast<k5::RegisterTableFn<Table>>(function)(id, &kTable, sink);
    }

    static const BridgeFamily* Family()
    {
        // Built before `family` and static like it, so the characters outlive whatever in the
        // entry refers to them.
        static const std::string name = std::string("K5 ") + Profile::kLibraryName;
        // The inner choice between kEntriesFlags and kEntriesB compiles because both arrays have
        // eight entries and so one type. Give one of them a ninth and the two decay to pointers,
        // from which no span can be made.
        static const BridgeFamily family {
            name,
            "KAZNOK5_",
            ExportsOf<Profile>(),
            kInfo,
            Profile::kLayoutA ? std::span<const EntryInfo>(kEntriesA)
                              : std::span<const EntryInfo>(Profile::kHasDisplayCode ? kEntriesFlags : kEntriesB),
            !Profile::kLayoutA,
            &RegisterCallbacks,
        };
        return &family;
    }
};

}

std::span<const BridgeFamily* const> K5Families()
{
#define VELKA_K5_FAMILY(Profile) Library<Profile>::Family(),
    // Filled on the first call, one entry per profile in the order of the list, and unchanged
    // afterwards, so the returned span stays valid.
    static const std::vector<const BridgeFamily*> kFamilies { VELKA_K5_PROFILES(VELKA_K5_FAMILY) };
#undef VELKA_K5_FAMILY
    return kFamilies;
}

}
