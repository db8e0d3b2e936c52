// The earlier K7 family as the host sees it: the sixteen exports, the three
// callback tables and the fields of every record they pass.
#include "tools/velka-bridge-host/FamilyK7Early.h"

#include "CEDLLCommonFiles/KAZNOK7EarlyDLL.h"
#include "VELKA_K7EARLY_PROFILES.h"
#include "tools/velka-bridge-host/EntryThunk.h"
#include "tools/velka-bridge-host/SharedRecordFields.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

namespace velka::bridgehost {

namespace {

namespace e = ::early;

constexpr Field kModuleVersionFields[] = {
    VELKA_FIELD(e::ModuleVersionInfo, ModuleName),
    VELKA_FIELD(e::ModuleVersionInfo, ModuleVersionText),
    VELKA_FIELD(e::ModuleVersionInfo, ModuleInfoValue),
};
// This record has three separate source fields and a popup option where the yfs record has a
// single SourceFlag, and it ends in two Bluetooth fields where the other has Value. The rest of
// the names agree, but their offsets need not.
constexpr Field kAudioNormalFields[] = {
    VELKA_FIELD(e::AudioNormalInfo, PopupOn),
    VELKA_FIELD(e::AudioNormalInfo, PopupLine1),
    VELKA_FIELD(e::AudioNormalInfo, PopupLine2),
    VELKA_FIELD(e::AudioNormalInfo, Source10),
    VELKA_FIELD(e::AudioNormalInfo, Source44),
    VELKA_FIELD(e::AudioNormalInfo, Source60),
    VELKA_FIELD(e::AudioNormalInfo, PopupOption),
    VELKA_FIELD(e::AudioNormalInfo, SourceValue),
    VELKA_FIELD(e::AudioNormalInfo, Reserved),
    VELKA_FIELD(e::AudioNormalInfo, PopupModeA),
    VELKA_FIELD(e::AudioNormalInfo, PopupModeB),
    VELKA_FIELD(e::AudioNormalInfo, PopupModeC),
    VELKA_FIELD(e::AudioNormalInfo, BluetoothHigh),
    VELKA_FIELD(e::AudioNormalInfo, BluetoothLow),
};
constexpr Field kYFSAudioNormalFields[] = {
    VELKA_FIELD(e::yfs::AudioNormalInfo, PopupOn),
    VELKA_FIELD(e::yfs::AudioNormalInfo, PopupLine1),
    VELKA_FIELD(e::yfs::AudioNormalInfo, PopupLine2),
    VELKA_FIELD(e::yfs::AudioNormalInfo, SourceFlag),
    VELKA_FIELD(e::yfs::AudioNormalInfo, SourceValue),
    VELKA_FIELD(e::yfs::AudioNormalInfo, Reserved),
    VELKA_FIELD(e::yfs::AudioNormalInfo, PopupModeA),
    VELKA_FIELD(e::yfs::AudioNormalInfo, PopupModeB),
    VELKA_FIELD(e::yfs::AudioNormalInfo, PopupModeC),
    VELKA_FIELD(e::yfs::AudioNormalInfo, Value),
};
constexpr Field kDiscFields[] = {
    VELKA_FIELD(e::AudioDiscInfo, DiscNumber),
    VELKA_FIELD(e::AudioDiscInfo, DiscFlags),
};
// The clock record differs in all three variants: hour and minute here, a flag and a reserved
// field for k7, and a flag, a mode and a text for yfs.
constexpr Field kHGGRDClockFields[] = {
    VELKA_FIELD(e::hg::AudioClockSettingInfo, Hour),
    VELKA_FIELD(e::hg::AudioClockSettingInfo, Minute),
};
constexpr Field kK7ClockFields[] = {
    VELKA_FIELD(e::k7::AudioClockSettingInfo, ClockFlag),
    VELKA_FIELD(e::k7::AudioClockSettingInfo, Reserved),
};
constexpr Field kYFSClockFields[] = {
    VELKA_FIELD(e::yfs::AudioClockSettingInfo, ClockFlag),
    VELKA_FIELD(e::yfs::AudioClockSettingInfo, ClockMode),
    VELKA_FIELD(e::yfs::AudioClockSettingInfo, ClockText),
};
constexpr Field kBTFields[] = {
    VELKA_FIELD(e::AudioBTInfo, BluetoothOn),
    VELKA_FIELD(e::AudioBTInfo, PhoneActive),
    VELKA_FIELD(e::AudioBTInfo, MenuId),
    VELKA_FIELD(e::AudioBTInfo, BluetoothText1),
    VELKA_FIELD(e::AudioBTInfo, BluetoothText2),
};
// PlayFlag comes before PlayMode here, while the hg media record below has it after PlayMode, so
// the two can't share a list although the names are the same.
constexpr Field kPlayFields[] = {
    VELKA_FIELD(e::AudioPlayInfo, PlayTime),
    VELKA_FIELD(e::AudioPlayInfo, Number),
    VELKA_FIELD(e::AudioPlayInfo, PlayFlag),
    VELKA_FIELD(e::AudioPlayInfo, PlayMode),
};
constexpr Field kRadioFields[] = {
    VELKA_FIELD(e::AudioRadioInfo, Band),
    VELKA_FIELD(e::AudioRadioInfo, Preset),
    VELKA_FIELD(e::AudioRadioInfo, RadioFlag),
    VELKA_FIELD(e::AudioRadioInfo, RadioState),
    VELKA_FIELD(e::AudioRadioInfo, FrequencyText),
};
// The common media record has no PlayFlag; the hg one adds it at the end.
constexpr Field kMediaFields[] = {
    VELKA_FIELD(e::AudioMediaPlayInfo, PlayTime),
    VELKA_FIELD(e::AudioMediaPlayInfo, Number),
    VELKA_FIELD(e::AudioMediaPlayInfo, PlayMode),
};
constexpr Field kHGGRDMediaFields[] = {
    VELKA_FIELD(e::hg::AudioMediaPlayInfo, PlayTime),
    VELKA_FIELD(e::hg::AudioMediaPlayInfo, Number),
    VELKA_FIELD(e::hg::AudioMediaPlayInfo, PlayMode),
    VELKA_FIELD(e::hg::AudioMediaPlayInfo, PlayFlag),
};
constexpr Field kStringFields[] = {
    VELKA_FIELD(e::AudioStringData, LineCount),
    VELKA_FIELD(e::AudioStringData, Lines),
    VELKA_FIELD(e::AudioStringData, NameCount),
    VELKA_FIELD(e::AudioStringData, Names),
    VELKA_FIELD(e::AudioStringData, Number),
};

// The 5G Grandeur's entries carry an attribute in front of each text: one field
// each, named by its entry.
constexpr std::size_t kEntryBytes = sizeof(e::hg::TextEntry);
constexpr std::size_t kLinesAt = offsetof(e::hg::AudioStringData, Lines);
constexpr std::size_t kNamesAt = offsetof(e::hg::AudioStringData, Names);
// The text does not start at the front of its entry, since the attribute comes first. The offset
// is measured in TextEntry so that any padding between the two is counted.
constexpr std::size_t kTextAt = offsetof(e::hg::TextEntry, Text);
// Makes two fields from one entry. For list "Lines" and i = 2 the names are "Lines[2].Attribute"
// and "Lines[2].Text", at kLinesAt + 2 * kEntryBytes and at that plus kTextAt. The attribute is
// taken as a signed 4-byte value at the very start of the entry. The index has to be a literal, as
// #i turns it into part of the name.
#define VELKA_TEXT_ENTRY(list, at, i)                                                                                  \
    Field { list "[" #i "].Attribute", (at) + (i)*kEntryBytes, FieldKind::Signed, 4, 1 }, Field                        \
    {                                                                                                                  \
        list "[" #i "].Text", (at) + (i)*kEntryBytes + kTextAt, FieldKind::Text, sizeof(e::hg::TextEntry::Text), 1     \
    }
// Eight entries, 0 to 7, written out by hand. The number is not derived from the record, so a
// change in the length of Lines or Names has to be made here too.
#define VELKA_TEXT_ENTRIES(list, at)                                                                                   \
    VELKA_TEXT_ENTRY(list, at, 0), VELKA_TEXT_ENTRY(list, at, 1), VELKA_TEXT_ENTRY(list, at, 2),                       \
        VELKA_TEXT_ENTRY(list, at, 3), VELKA_TEXT_ENTRY(list, at, 4), VELKA_TEXT_ENTRY(list, at, 5),                   \
        VELKA_TEXT_ENTRY(list, at, 6), VELKA_TEXT_ENTRY(list, at, 7)
// Gives 35 fields: the three numbers, and two lists of eight entries with two fields each.
constexpr Field kHGGRDStringFields[] = {
    VELKA_FIELD(e::hg::AudioStringData, LineCount),
    VELKA_TEXT_ENTRIES("Lines", kLinesAt),
    VELKA_FIELD(e::hg::AudioStringData, NameCount),
    VELKA_TEXT_ENTRIES("Names", kNamesAt),
    VELKA_FIELD(e::hg::AudioStringData, Number),
};
#undef VELKA_TEXT_ENTRIES
#undef VELKA_TEXT_ENTRY

constexpr Field kAHUStatusFields[] = {
    VELKA_FIELD(e::AHUStatusInfo, Status),
    VELKA_FIELD(e::AHUStatusInfo, Intake),
    VELKA_FIELD(e::AHUStatusInfo, Flag2),
    VELKA_FIELD(e::AHUStatusInfo, Flag3),
    VELKA_FIELD(e::AHUStatusInfo, Flag4),
    VELKA_FIELD(e::AHUStatusInfo, FanSpeed),
    VELKA_FIELD(e::AHUStatusInfo, Flag6),
};
// The 5G Grandeur's has one value behind the seven.
constexpr auto kHGGRDAHUStatusFields = [] {
    // One place more than the shared list, so eight. The array is built at compile time and starts
    // out empty; the seven shared fields are copied in and the last place is filled after that.
    std::array<Field, std::size(kAHUStatusFields) + 1> fields {};
    std::copy(std::begin(kAHUStatusFields), std::end(kAHUStatusFields), fields.begin());
    // The offset is the size of the shared record, which puts Value7 directly behind it. That
    // holds while the longer record begins with the same seven fields and has this value next.
    fields.back() = Field { "Value7", sizeof(e::AHUStatusInfo), FieldKind::Signed, 4, 1 };
    return fields;
}();
constexpr Field kAHUTimeFields[] = {
    VELKA_FIELD(e::AHUCurrentTime, ClockText),
};
constexpr Field kYFSExternalFields[] = {
    VELKA_FIELD(e::yfs::AHUExternaltempInfo, OutsideTemperature),
};
constexpr Field kKeyFields[] = {
    VELKA_FIELD(e::KeyRecordInfo, KeyType),
    VELKA_FIELD(e::KeyRecordInfo, KeyCode),
    VELKA_FIELD(e::KeyRecordInfo, KeyKind),
    VELKA_FIELD(e::KeyRecordInfo, KeyValue),
    VELKA_FIELD(e::KeyRecordInfo, KeyExtra),
};

}

// Ties the record types to their lists. Where a variant has its own struct, in hg, k7 or yfs, it
// has its own specialisation, so the type in a table's signature is enough to pick the right
// layout.
template <>
struct RecordFields<e::ModuleVersionInfo> : FieldsAre<kModuleVersionFields> {
};
template <>
struct RecordFields<e::AudioNormalInfo> : FieldsAre<kAudioNormalFields> {
};
template <>
struct RecordFields<e::yfs::AudioNormalInfo> : FieldsAre<kYFSAudioNormalFields> {
};
template <>
struct RecordFields<e::AudioDiscInfo> : FieldsAre<kDiscFields> {
};
template <>
struct RecordFields<e::hg::AudioClockSettingInfo> : FieldsAre<kHGGRDClockFields> {
};
template <>
struct RecordFields<e::k7::AudioClockSettingInfo> : FieldsAre<kK7ClockFields> {
};
template <>
struct RecordFields<e::yfs::AudioClockSettingInfo> : FieldsAre<kYFSClockFields> {
};
template <>
struct RecordFields<e::AudioBTInfo> : FieldsAre<kBTFields> {
};
// The iPod and USB records share a list whose offsets come from AudioPlayInfo, so both have to
// keep that layout.
template <>
struct RecordFields<e::AudioIPODPlayInfo> : FieldsAre<kPlayFields> {
};
template <>
struct RecordFields<e::AudioUSBPlayInfo> : FieldsAre<kPlayFields> {
};
template <>
struct RecordFields<e::AudioRadioInfo> : FieldsAre<kRadioFields> {
};
template <>
struct RecordFields<e::AudioMediaPlayInfo> : FieldsAre<kMediaFields> {
};
template <>
struct RecordFields<e::hg::AudioMediaPlayInfo> : FieldsAre<kHGGRDMediaFields> {
};
template <>
struct RecordFields<e::AudioStringData> : FieldsAre<kStringFields> {
};
template <>
struct RecordFields<e::hg::AudioStringData> : FieldsAre<kHGGRDStringFields> {
};
template <>
struct RecordFields<e::AHUStatusInfo> : FieldsAre<kAHUStatusFields> {
};
// The list here is a std::array and not a plain array like the others, so FieldsAre has to accept
// both kinds.
template <>
struct RecordFields<e::hg::AHUStatusInfo> : FieldsAre<kHGGRDAHUStatusFields> {
};
template <>
struct RecordFields<e::AHUCurrentTime> : FieldsAre<kAHUTimeFields> {
};
template <>
struct RecordFields<e::yfs::AHUExternaltempInfo> : FieldsAre<kYFSExternalFields> {
};
// Uses the status list shared between families instead of one from above.
template <>
struct RecordFields<e::yfs::ModuleStatusInfo> : FieldsAre<kModuleStatusInfoFields> {
};
template <>
struct RecordFields<e::KeyRecordInfo> : FieldsAre<kKeyFields> {
};

namespace {

// The twelve entries every table begins with.
#define VELKA_EARLY_AUDIO_NAMES                                                                                        \
    { "OnModuleVersion", "" }, { "OnModuleIdInfo", "" }, { "OnAudioNormalInfo", "" }, { "OnAudioDiscInfo", "" },       \
        { "OnAudioSetupValueInfo", "" }, { "OnAudioClockSettingInfo", "" }, { "OnAudioBTInfo", "" },                   \
        { "OnAudioIPODPlayInfo", "" }, { "OnAudioUSBPlayInfo", "" }, { "OnAudioRadioInfo", "" },                       \
        { "OnAudioMediaPlayInfo", "" },                                                                                \
    {                                                                                                                  \
        "OnCANStringData", ""                                                                                          \
    }
// The five climate entries that the hg and k7 tables have in common. The yfs table has two of them
// and lists those itself.
#define VELKA_EARLY_CLIMATE_NAMES                                                                                      \
    { "OnAHUSetTempInfo", "" }, { "OnAHUStatusInfo", "" }, { "OnAHUCurrentTime", "" },                                 \
        { "OnAHUExternaltempInfo", "" },                                                                               \
    {                                                                                                                  \
        "OnAHUShowRequest", ""                                                                                         \
    }

// 12 audio, 5 climate and 4 more names make 21, for thunks 0 to 20.
constexpr EntryInfo kHGGRDEntries[] = {
    VELKA_EARLY_AUDIO_NAMES,
    VELKA_EARLY_CLIMATE_NAMES,
    { "OnAHUModeInfo", "" },
    { "OnModuleStatusInfo", "" },
    { "OnKeyRecord", "" },
    { "OnKeyEvent", "value flag" },
};
// 12, 5 and 2 make 19, for thunks 0 to 18. Unlike the hg table it has no OnAHUModeInfo and no
// OnKeyEvent.
constexpr EntryInfo kK7Entries[] = {
    VELKA_EARLY_AUDIO_NAMES,
    VELKA_EARLY_CLIMATE_NAMES,
    { "OnModuleStatusInfo", "" },
    { "OnKeyRecord", "" },
};
// 12 and 4 make 16. From index 12 on, the same number means something else than in the other
// tables: 12 is OnAHUCurrentTime here and OnAHUSetTempInfo there. An index therefore has to be
// read with the names of its own table.
constexpr EntryInfo kYFSEntries[] = {
    VELKA_EARLY_AUDIO_NAMES,
    { "OnAHUCurrentTime", "" },
    { "OnAHUExternaltempInfo", "" },
    { "OnModuleStatusInfo", "" },
    { "OnKeyRecord", "" },
};
#undef VELKA_EARLY_AUDIO_NAMES
#undef VELKA_EARLY_CLIMATE_NAMES

// Every entry of a table a thunk of its own index, whatever its arguments.
#define VELKA_THUNKS_12                                                                                                \
    &EntryThunk<0>, &EntryThunk<1>, &EntryThunk<2>, &EntryThunk<3>, &EntryThunk<4>, &EntryThunk<5>, &EntryThunk<6>,    \
        &EntryThunk<7>, &EntryThunk<8>, &EntryThunk<9>, &EntryThunk<10>, &EntryThunk<11>
// Thunks are numbered by slot, without gaps, to match the names above. One missing at the end
// would still compile and leave a null slot, because the assertions below compare the names with
// the table type and not with these initialisers.
const e::hg::HGGRDCallbackTable kHGGRDTable { VELKA_THUNKS_12, &EntryThunk<12>, &EntryThunk<13>, &EntryThunk<14>,
    &EntryThunk<15>, &EntryThunk<16>, &EntryThunk<17>, &EntryThunk<18>, &EntryThunk<19>, &EntryThunk<20> };
const e::k7::K7EarlyCallbackTable kK7Table { VELKA_THUNKS_12, &EntryThunk<12>, &EntryThunk<13>, &EntryThunk<14>,
    &EntryThunk<15>, &EntryThunk<16>, &EntryThunk<17>, &EntryThunk<18> };
const e::yfs::YFSCallbackTable kYFSTable { VELKA_THUNKS_12, &EntryThunk<12>, &EntryThunk<13>, &EntryThunk<14>,
    &EntryThunk<15> };
#undef VELKA_THUNKS_12

// With 8-byte pointers this is 21 * 8 = 168 bytes. The next two checks give 19 * 8 = 152 and 16 *
// 8 = 128.
static_assert(std::size(kHGGRDEntries) * sizeof(void*) == sizeof(e::hg::HGGRDCallbackTable), "one name per entry");
static_assert(std::size(kK7Entries) * sizeof(void*) == sizeof(e::k7::K7EarlyCallbackTable), "one name per entry");
static_assert(std::size(kYFSEntries) * sizeof(void*) == sizeof(e::yfs::YFSCallbackTable), "one name per entry");

// A profile's table (its `Table`) with the names of its entries.
template <class Table>
struct Callbacks;
// The general template has no body, so a profile whose table type has no specialisation here fails
// to compile instead of being registered with the wrong names.
template <>
struct Callbacks<e::hg::HGGRDCallbackTable> {
    static constexpr std::span<const EntryInfo> kEntries { kHGGRDEntries };
    // A reference and not a copy, so the address passed to the library is that of the one static
    // table.
    static constexpr const e::hg::HGGRDCallbackTable& kTable = kHGGRDTable;
};
template <>
struct Callbacks<e::k7::K7EarlyCallbackTable> {
    static constexpr std::span<const EntryInfo> kEntries { kK7Entries };
    static constexpr const e::k7::K7EarlyCallbackTable& kTable = kK7Table;
};
template <>
struct Callbacks<e::yfs::YFSCallbackTable> {
    static constexpr std::span<const EntryInfo> kEntries { kYFSEntries };
    static constexpr const e::yfs::YFSCallbackTable& kTable = kYFSTable;
};

// The full export names: the prefix and '_' before each of the family's
// suffixes, in ordinal order.
struct ExportName {
    // Room for 47 characters and the closing zero. The names are built at compile time, where
    // writing past the end is an error, so a prefix or suffix that is too long stops the build.
    char text[48] {};
};

// Joins prefix, '_' and suffix for each export at compile time. With a prefix of 7 characters, the
// '_' goes to index 7 and the suffix starts at 8.
constexpr std::array<ExportName, e::kExportCount> ExportNames(const char* prefix)
{
    // Zeroing the buffers supplies the terminator, which the loops below don't write.
    std::array<ExportName, e::kExportCount> names {};
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::size_t at = 0;
        for (const char* c = prefix; *c; ++c)
            names[i].text[at++] = *c;
        names[i].text[at++] = '_';
        for (const char* c = e::kExportSuffixes[i]; *c; ++c)
            names[i].text[at++] = *c;
    }
    return names;
}

// The results point into `names` and copy nothing, so the argument has to outlive them. Passing
// the static kExportTexts meets that; a temporary would leave dangling pointers.
constexpr std::array<const char*, e::kExportCount> Pointers(const std::array<ExportName, e::kExportCount>& names)
{
    std::array<const char*, e::kExportCount> pointers {};
    for (std::size_t i = 0; i < pointers.size(); ++i)
        pointers[i] = names[i].text;
    return pointers;
}

// Ties one profile to its table, its names and its exports. The table is chosen by type through
// Callbacks, so profiles with the same Table share one table and one list of names but have export
// names of their own.
template <class Profile>
struct Library {
    using Table = typename Profile::Table;
    static constexpr LibraryInfo kInfo[] = { VELKA_LIBRARY_INFO(Profile) };
    static constexpr auto kExportTexts = ExportNames(Profile::kPrefix);
    // Has to be made from the static member above and not straight from ExportNames(), whose
    // result would be gone at the end of the expression.
    static constexpr auto kExports = Pointers(kExportTexts);

    static int RegisterCallbacks(FARPROC function, int id, IEntrySink* sink)
    {
        using Register = int (*)(int, const Table*, void*);
        // The cast assumes that the export takes exactly this profile's table type. Nothing checks
        // this at run time, so `function` has to come from a library of the same profile.
        return reinterpret_cast<Register>(function)(id, &Callbacks<Table>::kTable, sink);
    }

    static const BridgeFamily* Family()
    {
        // Includes the '_' so that it matches the way ExportNames joins the names: prefix plus
        // suffix gives the full export name. It is static and built before `family`, so its
        // characters live as long as the entry.
        static const std::string prefix = std::string(Profile::kPrefix) + "_";
        static const BridgeFamily family {
            Profile::kVehicle,
            prefix,
            kExports,
            kInfo,
            Callbacks<Table>::kEntries,
            false,
            &RegisterCallbacks,
        };
        // The address is the same on every call, so entries can be compared by pointer.
        return &family;
    }
};

}

std::span<const BridgeFamily* const> K7EarlyFamilies()
{
#define VELKA_K7EARLY_FAMILY(Profile) Library<Profile>::Family(),
    // Each profile in the list expands to one Family() call with a comma behind it; the comma
    // after the last one is allowed in a braced list. The vector is built on the first call and
    // not changed later, which keeps the returned span valid.
    static const std::vector<const BridgeFamily*> kFamilies { VELKA_K7EARLY_PROFILES(VELKA_K7EARLY_FAMILY) };
#undef VELKA_K7EARLY_FAMILY
    return kFamilies;
}

}
