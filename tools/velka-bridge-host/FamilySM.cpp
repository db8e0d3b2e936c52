// The SM family as the host sees it: the four KAZNOSM2K10_ exports, the
// twelve entries of SM2K10CallbackTable and the fields of its records. The
// two libraries' display-text records differ after their DisplayTextHead;
// the host prints the part they share.
#include "tools/velka-bridge-host/FamilySM.h"

#include "CEDLLCommonFiles/KAZNOSM2K10DLL.h"
#include "KAZNOSM2K10/Main/SMProfile.h"
#include "VELKA_SM_PROFILES.h"
#include "tools/velka-bridge-host/EntryThunk.h"

#include <cstddef>
#include <type_traits>

namespace velka::bridgehost {

namespace {

using sm::DisplayTextHead;

using TextsOfLine = decltype(sm::DisplayTextLine::Texts);

// Line n's four texts, and its eight icon codes, inside a record whose
// lines start at `lines`.
constexpr Field LineTexts(std::string_view name, std::size_t lines, int line)
{
    return MakeField<TextsOfLine>(name,
        lines + static_cast<std::size_t>(line) * sizeof(sm::DisplayTextLine) + offsetof(sm::DisplayTextLine, Texts));
}
constexpr Field LineIcons(std::string_view name, std::size_t lines, int line)
{
    // No member offset is added, so the codes must sit at the very start of a line. The count is a
    // flat product, which numbers the eight codes 0 to 7; that is under kListedElements, so
    // changed codes print one by one.
    return { name, lines + static_cast<std::size_t>(line) * sizeof(sm::DisplayTextLine), FieldKind::Unsigned,
        sizeof(std::uint16_t), sm::kFieldCount * sm::kIconCount };
}

// The two records hold their lines at different offsets; keeping each start here lets the same
// helpers describe both.
constexpr std::size_t kTextLines = offsetof(DisplayTextHead, Lines);
constexpr std::size_t kText3Lines = offsetof(sm::DisplayText3Info, Lines);

constexpr Field kVersionFields[] = {
    VELKA_FIELD(sm::ModuleVersionInfo, ModuleName),
    VELKA_FIELD(sm::ModuleVersionInfo, ModuleVersionText),
    VELKA_FIELD(sm::ModuleVersionInfo, ModuleInfoByte),
};
constexpr Field kIdFields[] = {
    VELKA_FIELD(sm::ModuleIdInfo, MakerIndex),
    VELKA_FIELD(sm::ModuleIdInfo, ProductNumber),
    VELKA_FIELD(sm::ModuleIdInfo, ModuleTypeIndex),
    VELKA_FIELD(sm::ModuleIdInfo, Variant),
    VELKA_FIELD(sm::ModuleIdInfo, VehicleIndex),
    VELKA_FIELD(sm::ModuleIdInfo, VersionText),
    VELKA_FIELD(sm::ModuleIdInfo, SubVersionText),
};
constexpr Field kStatusFields[] = {
    VELKA_FIELD(sm::ModuleStatusInfo, Byte1),
    VELKA_FIELD(sm::ModuleStatusInfo, Voltage),
    VELKA_FIELD(sm::ModuleStatusInfo, Flag558),
    VELKA_FIELD(sm::ModuleStatusInfo, Byte4),
    VELKA_FIELD(sm::ModuleStatusInfo, IlluminationOn),
    VELKA_FIELD(sm::ModuleStatusInfo, IlluminationLevel),
};
// DescribeChanges walks this array from the front, so its order is the order on the printed line,
// whatever the offsets are.
constexpr Field kTextFields[] = {
    VELKA_FIELD(DisplayTextHead, Index),
    VELKA_FIELD(DisplayTextHead, DisplayType),
    VELKA_FIELD(DisplayTextHead, Value2),
    VELKA_FIELD(DisplayTextHead, Kind),
    LineTexts("Line0", kTextLines, 0),
    LineTexts("Line1", kTextLines, 1),
    LineTexts("Line2", kTextLines, 2),
    LineTexts("Line3", kTextLines, 3),
    LineIcons("Icons0", kTextLines, 0),
    VELKA_FIELD(DisplayTextHead, Value15),
    VELKA_FIELD(DisplayTextHead, CursorLow),
    VELKA_FIELD(DisplayTextHead, CursorHigh),
};
// Flags is described by hand as 17 signed elements of 4 bytes. As 17 is above kListedElements
// (16), a change of three of them prints as Flags[3 of 17 changed] rather than as three values.
constexpr Field kText2Fields[] = {
    VELKA_FIELD(sm::DisplayText2Info, Value15),
    VELKA_FIELD(sm::DisplayText2Info, CursorLow),
    VELKA_FIELD(sm::DisplayText2Info, CursorHigh),
    { "Flags", offsetof(sm::DisplayText2Info, Flags), FieldKind::Signed, 4, 17 },
};
constexpr Field kText3Fields[] = {
    VELKA_FIELD(sm::DisplayText3Info, Byte1),
    VELKA_FIELD(sm::DisplayText3Info, Byte2),
    LineTexts("Line0", kText3Lines, 0),
    LineTexts("Line1", kText3Lines, 1),
    LineTexts("Line2", kText3Lines, 2),
    LineTexts("Line3", kText3Lines, 3),
};

}

// An explicit specialization must be declared before the first use that would instantiate it, and
// in the enclosing namespace. That is why the unnamed namespace closes here and the callback table
// comes after these.
template <>
struct RecordFields<sm::ModuleVersionInfo> : FieldsAre<kVersionFields> {
};
template <>
struct RecordFields<sm::ModuleIdInfo> : FieldsAre<kIdFields> {
};
template <>
struct RecordFields<sm::ModuleStatusInfo> : FieldsAre<kStatusFields> {
};
template <>
struct RecordFields<DisplayTextHead> : FieldsAre<kTextFields> {
};
template <>
struct RecordFields<sm::DisplayText2Info> : FieldsAre<kText2Fields> {
};
template <>
struct RecordFields<sm::DisplayText3Info> : FieldsAre<kText3Fields> {
};

namespace {

// The family entry supplies a function of its own for registering only. The host's other function
// types must therefore be identical to the library's, since a call through a different function
// type is undefined.
static_assert(std::is_same_v<CreateFn,
                  sm::CreateFn> && std::is_same_v<InitFn, sm::InitFn> && std::is_same_v<RemoveFn, sm::RemoveFn>);

// The position is the link between name and callback: entry 8, OnCan58F2, belongs to EntryThunk<8>
// in the ninth slot of kTable. A new entry in the middle shifts the names, the thunk numbers and
// the slots together. The second string names the entry's numbers, separated by blanks.
constexpr EntryInfo kEntries[] = {
    { "OnModuleVersion", "" },
    { "OnModuleIdInfo", "" },
    { "OnDisplayText", "" },
    { "OnDisplayText2", "" },
    { "OnDisplayText3", "" },
    { "OnDisplayCommand", "" },
    { "OnModuleStatusInfo", "" },
    { "OnCan5B8", "" },
    { "OnCan58F2", "flag value" },
    { "OnCan558", "state" },
    { "OnCan58F", "a b" },
    { "OnKeyEvent", "low high" },
};

// The library's own table type (a call through another is undefined); the
// display text's shared head named.
const sm::SM2K10CallbackTable kTable {
    &EntryThunk<0>,
    &EntryThunk<1>,
    &RecordThunk<2, DisplayTextHead>,
    &EntryThunk<3>,
    &EntryThunk<4>,
    &EntryThunk<5>,
    &EntryThunk<6>,
    &EntryThunk<7>,
    &EntryThunk<8>,
    &EntryThunk<9>,
    &EntryThunk<10>,
    &EntryThunk<11>,
};
// With 8-byte pointers, twelve names need a table of 96 bytes. This catches a missing or extra
// name, but not two names that are swapped.
static_assert(std::size(kEntries) * sizeof(void*) == sizeof(sm::SM2K10CallbackTable), "one name per entry");

// The order matters: ResolveFamily takes the first library's tables when the family is named by
// --family and the file name is not one of the family's.
constexpr LibraryInfo kLibraries[] = { VELKA_SM_PROFILES(VELKA_LIBRARY_INFO) };

constexpr const char* kExports[] = { sm::kCreateName, sm::kInitName, sm::kRegisterCallbacksName, sm::kRemoveName };

int RegisterCallbacks(FARPROC function, int id, IEntrySink* sink)
{
    // The cast is unchecked, so `function` must be the library's register export. The table has
    // static storage, so its address stays valid after this call returns; the sink's lifetime is
    // up to the caller.
    return reinterpret_cast<sm::RegisterCallbacksFn>(function)(id, &kTable, sink);
}

}

// The extern declaration in the header gives this object external linkage; a const at namespace
// scope would otherwise be local to this file.
const BridgeFamily kFamilySM {
    "SM",
    "KAZNOSM2K10_",
    kExports,
    kLibraries,
    kEntries,
    false,
    &RegisterCallbacks,
};

}
