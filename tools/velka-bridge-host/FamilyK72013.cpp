// The K7 2013 family as the host sees it: the seventeen KAZNOK7_ exports, the
// 29-entry K7CallbackTable and the fields of every record it passes
// (CEDLLCommonFiles/KAZNOK7Bridge.h, KAZNOK7DLL.h).
//
// The 5G Grandeur library's AudioNormalInfo has two more fields at its end;
// the host prints the K7 2013 layout, which both libraries share.
#include "tools/velka-bridge-host/FamilyK72013.h"

#include "CEDLLCommonFiles/KAZNOK7Bridge.h"
#include "KAZNOK7/Main/K7Profile.h"
#include "VELKA_K72013_PROFILES.h"
#include "tools/velka-bridge-host/EntryThunk.h"
#include "tools/velka-bridge-host/SharedRecordFields.h"

#include <cstddef>
#include <type_traits>

namespace velka::bridgehost {

namespace {

// The two extra fields of the longer record lie behind all of these, so the offsets taken from
// AudioNormalInfo hold for both libraries. A field put in the middle of one library's record would
// break that sharing.
constexpr Field kAudioNormalInfoFields[] = {
    VELKA_FIELD(AudioNormalInfo, PopupActive),
    VELKA_FIELD(AudioNormalInfo, PopupIcon),
    VELKA_FIELD(AudioNormalInfo, PopupButtons),
    VELKA_FIELD(AudioNormalInfo, PopupPhoneGroup),
    VELKA_FIELD(AudioNormalInfo, PopupNameFirst),
    VELKA_FIELD(AudioNormalInfo, PopupLineCount),
    VELKA_FIELD(AudioNormalInfo, PopupLines),
    VELKA_FIELD(AudioNormalInfo, Indicator0),
    VELKA_FIELD(AudioNormalInfo, Indicator1),
    VELKA_FIELD(AudioNormalInfo, Indicator2),
    VELKA_FIELD(AudioNormalInfo, Indicator3),
    VELKA_FIELD(AudioNormalInfo, Indicator4),
    VELKA_FIELD(AudioNormalInfo, Indicator5),
    VELKA_FIELD(AudioNormalInfo, Indicator6),
    VELKA_FIELD(AudioNormalInfo, Indicator7),
    VELKA_FIELD(AudioNormalInfo, Indicator8),
    VELKA_FIELD(AudioNormalInfo, Mute),
    VELKA_FIELD(AudioNormalInfo, Lock),
    VELKA_FIELD(AudioNormalInfo, AuxIcon),
    VELKA_FIELD(AudioNormalInfo, AudioMode),
    VELKA_FIELD(AudioNormalInfo, SetupCategory),
    VELKA_FIELD(AudioNormalInfo, SetupItem),
    VELKA_FIELD(AudioNormalInfo, SetupSubItem),
    VELKA_FIELD(AudioNormalInfo, SetupOption),
    VELKA_FIELD(AudioNormalInfo, SetupRawValue),
    VELKA_FIELD(AudioNormalInfo, SoundField),
    VELKA_FIELD(AudioNormalInfo, SoundField2),
    VELKA_FIELD(AudioNormalInfo, SoundField3),
    VELKA_FIELD(AudioNormalInfo, SoundField3Previous),
    VELKA_FIELD(AudioNormalInfo, Volume),
    VELKA_FIELD(AudioNormalInfo, Spare1),
    VELKA_FIELD(AudioNormalInfo, Spare2),
    VELKA_FIELD(AudioNormalInfo, SourceFlagClear),
    VELKA_FIELD(AudioNormalInfo, SoundLevels),
    VELKA_FIELD(AudioNormalInfo, SoundVolume),
    VELKA_FIELD(AudioNormalInfo, SoundMode),
    VELKA_FIELD(AudioNormalInfo, SetupA1),
    VELKA_FIELD(AudioNormalInfo, SetupA2),
    VELKA_FIELD(AudioNormalInfo, SetupA3),
    VELKA_FIELD(AudioNormalInfo, SetupA4),
    VELKA_FIELD(AudioNormalInfo, SetupA5),
    VELKA_FIELD(AudioNormalInfo, SetupA6),
    VELKA_FIELD(AudioNormalInfo, SetupA7),
    VELKA_FIELD(AudioNormalInfo, SetupB1),
    VELKA_FIELD(AudioNormalInfo, SetupB2),
    VELKA_FIELD(AudioNormalInfo, SetupB3),
    VELKA_FIELD(AudioNormalInfo, SetupB4),
    VELKA_FIELD(AudioNormalInfo, SetupA8),
    VELKA_FIELD(AudioNormalInfo, SetupB5),
};
// The macro takes the struct and the member by name, so renaming a member stops the build here. A
// new member raises no error and has to be added to the list by hand.
constexpr Field kAudioClockSettingInfoFields[] = {
    VELKA_FIELD(AudioClockSettingInfo, ClockHour),
    VELKA_FIELD(AudioClockSettingInfo, ClockMinute),
    VELKA_FIELD(AudioClockSettingInfo, ClockPeriodFlag),
    VELKA_FIELD(AudioClockSettingInfo, ClockDay),
    VELKA_FIELD(AudioClockSettingInfo, ClockMonth),
    VELKA_FIELD(AudioClockSettingInfo, ClockFlagsIndex),
    VELKA_FIELD(AudioClockSettingInfo, ClockYear),
};
constexpr Field kAudioBTInfoFields[] = {
    VELKA_FIELD(AudioBTInfo, PhoneWord1),
    VELKA_FIELD(AudioBTInfo, PhoneState),
    VELKA_FIELD(AudioBTInfo, PhoneNibble5),
    VELKA_FIELD(AudioBTInfo, PhoneBits5),
    VELKA_FIELD(AudioBTInfo, PhoneFlag),
    VELKA_FIELD(AudioBTInfo, PhoneValue),
    VELKA_FIELD(AudioBTInfo, PhoneValue2),
    VELKA_FIELD(AudioBTInfo, PhoneText1),
    VELKA_FIELD(AudioBTInfo, PhoneText2),
    VELKA_FIELD(AudioBTInfo, PhoneWord3),
};
// One list serves the iPod, USB, My Music and media play records. Its offsets come from
// AudioPlayInfo, so it is right only while those four keep that layout; a field added to one of
// them calls for a list of its own.
constexpr Field kAudioPlayInfoFields[] = {
    VELKA_FIELD(AudioPlayInfo, PlayTime),
    VELKA_FIELD(AudioPlayInfo, PlayState),
    VELKA_FIELD(AudioPlayInfo, PlayMode),
    VELKA_FIELD(AudioPlayInfo, PlayValue),
    VELKA_FIELD(AudioPlayInfo, NumberA),
    VELKA_FIELD(AudioPlayInfo, NumberB),
};
constexpr Field kAudioDiscInfoFields[] = {
    VELKA_FIELD(AudioDiscInfo, DiscWord0),
    VELKA_FIELD(AudioDiscInfo, DiscWord2),
    VELKA_FIELD(AudioDiscInfo, DiscIcon),
    VELKA_FIELD(AudioDiscInfo, AuxIconState),
    VELKA_FIELD(AudioDiscInfo, UsbIcon),
    VELKA_FIELD(AudioDiscInfo, UsbIcon2),
    VELKA_FIELD(AudioDiscInfo, BTIcon),
    VELKA_FIELD(AudioDiscInfo, DiscFlag),
    VELKA_FIELD(AudioDiscInfo, DiscByte5),
    VELKA_FIELD(AudioDiscInfo, VoiceRecognition),
};
constexpr Field kAudioRadioInfoFields[] = {
    VELKA_FIELD(AudioRadioInfo, RadioBand),
    VELKA_FIELD(AudioRadioInfo, RadioPreset),
    VELKA_FIELD(AudioRadioInfo, RadioStereo),
    VELKA_FIELD(AudioRadioInfo, RadioScanMode),
    VELKA_FIELD(AudioRadioInfo, RadioTexts),
};
// Three groups of texts, each with its count in front of it. The third also has its attributes
// between the count and the texts.
constexpr Field kAudioStringDataFields[] = {
    VELKA_FIELD(AudioStringData, CanTextCount),
    VELKA_FIELD(AudioStringData, CanTexts),
    VELKA_FIELD(AudioStringData, SpareTextCount),
    VELKA_FIELD(AudioStringData, SpareTexts),
    VELKA_FIELD(AudioStringData, Text422Count),
    VELKA_FIELD(AudioStringData, Text422Attributes),
    VELKA_FIELD(AudioStringData, Text422Texts),
    VELKA_FIELD(AudioStringData, CanTextMode),
    VELKA_FIELD(AudioStringData, CanTextKind),
    VELKA_FIELD(AudioStringData, CanTextNumber1),
    VELKA_FIELD(AudioStringData, CanTextNumber2),
};
// Not to be mixed up with AudioClockSettingInfo: both have ClockHour and ClockMinute, but among
// different neighbours, so the lists can't be exchanged.
constexpr Field kAHUCurrentTimeFields[] = {
    VELKA_FIELD(AHUCurrentTime, ClockByte2),
    VELKA_FIELD(AHUCurrentTime, ClockByte3),
    VELKA_FIELD(AHUCurrentTime, ClockByte4),
    VELKA_FIELD(AHUCurrentTime, ClockHour),
    VELKA_FIELD(AHUCurrentTime, ClockMinute),
    VELKA_FIELD(AHUCurrentTime, ClockPeriod),
    VELKA_FIELD(AHUCurrentTime, ClockNibble5),
    VELKA_FIELD(AHUCurrentTime, Reserved),
};
constexpr Field kAHUStatusInfoFields[] = {
    VELKA_FIELD(AHUStatusInfo, AirFlowMode),
    VELKA_FIELD(AHUStatusInfo, AirIntake),
    VELKA_FIELD(AHUStatusInfo, ACOn),
    VELKA_FIELD(AHUStatusInfo, ClimateOn),
    VELKA_FIELD(AHUStatusInfo, DualOn),
    VELKA_FIELD(AHUStatusInfo, FanSpeed),
    VELKA_FIELD(AHUStatusInfo, AutoOn),
    VELKA_FIELD(AHUStatusInfo, AirClean),
    VELKA_FIELD(AHUStatusInfo, StatusFlag),
};
constexpr Field kModuleVersionInfoFields[] = {
    VELKA_FIELD(ModuleVersionInfo, ModuleName),
    VELKA_FIELD(ModuleVersionInfo, ModuleVersionText),
    VELKA_FIELD(ModuleVersionInfo, ModuleInfoByte),
};
// These are the fields of the record that OnKeyRecord passes. OnKeyEvent has no record and is
// described by the words in its kEntries line instead.
constexpr Field kKeyRecordInfoFields[] = {
    VELKA_FIELD(KeyRecordInfo, KeyType),
    VELKA_FIELD(KeyRecordInfo, KeyCode),
    VELKA_FIELD(KeyRecordInfo, KeyKind),
    VELKA_FIELD(KeyRecordInfo, KeyValue),
    VELKA_FIELD(KeyRecordInfo, KeyExtra),
};
constexpr Field kPictureInfoFields[] = {
    VELKA_FIELD(PictureInfo, PictureKind),
    VELKA_FIELD(PictureInfo, TickCount),
    VELKA_FIELD(PictureInfo, Pixels),
};

}

// From here on a record type is tied to its list, which is how a thunk that knows the type of its
// argument can find the fields. The specialisations stand outside the unnamed namespace, since the
// template belongs to the enclosing one, and before the table that uses the thunks.
template <>
struct RecordFields<AudioNormalInfo> : FieldsAre<kAudioNormalInfoFields> {
};
template <>
struct RecordFields<AudioClockSettingInfo> : FieldsAre<kAudioClockSettingInfoFields> {
};
template <>
struct RecordFields<AudioBTInfo> : FieldsAre<kAudioBTInfoFields> {
};
// The four play records are distinct types and so need a specialisation each, even though they
// name the same list. If two of them became aliases of one type, the second specialisation would
// be a redefinition and the build would fail.
template <>
struct RecordFields<AudioIPODPlayInfo> : FieldsAre<kAudioPlayInfoFields> {
};
template <>
struct RecordFields<AudioUSBPlayInfo> : FieldsAre<kAudioPlayInfoFields> {
};
template <>
struct RecordFields<AudioMyMusicPlayInfo> : FieldsAre<kAudioPlayInfoFields> {
};
template <>
struct RecordFields<AudioMediaPlayInfo> : FieldsAre<kAudioPlayInfoFields> {
};
template <>
struct RecordFields<AudioDiscInfo> : FieldsAre<kAudioDiscInfoFields> {
};
template <>
struct RecordFields<AudioRadioInfo> : FieldsAre<kAudioRadioInfoFields> {
};
template <>
struct RecordFields<AudioStringData> : FieldsAre<kAudioStringDataFields> {
};
template <>
struct RecordFields<AHUCurrentTime> : FieldsAre<kAHUCurrentTimeFields> {
};
template <>
struct RecordFields<AHUStatusInfo> : FieldsAre<kAHUStatusInfoFields> {
};
template <>
struct RecordFields<ModuleVersionInfo> : FieldsAre<kModuleVersionInfoFields> {
};
template <>
struct RecordFields<KeyRecordInfo> : FieldsAre<kKeyRecordInfoFields> {
};
template <>
struct RecordFields<PictureInfo> : FieldsAre<kPictureInfoFields> {
};

namespace {

// The host calls these four exports through its own common types, so they have to be the same
// types as the family's. The registration export is not among them because its type depends on the
// family's table; RegisterCallbacks below deals with that one.
static_assert(
    std::is_same_v<CreateFn,
        KAZNOK7_CreateFn> && std::is_same_v<InitFn, KAZNOK7_InitFn> && std::is_same_v<RemoveFn, KAZNOK7_RemoveFn> && std::is_same_v<SendKeyFn, KAZNOK7_SendKeyFn>);

// Names in slot order, index 0 to 28. The index is what ties a name to its thunk, so a new
// callback goes in at the same place here, in K7CallbackTable and in kTable. The last entry,
// OnKeyEvent, is the one with argument words.
constexpr EntryInfo kEntries[] = {
    { "OnModuleVersion", "" },
    { "OnModuleIdInfo", "" },
    { "OnAudioNormalInfo", "" },
    { "OnAudioSoundInfo", "" },
    { "OnAudioSetupValueInfo", "" },
    { "OnAudioClockSettingInfo", "" },
    { "OnAudioBTInfo", "" },
    { "OnAudioIPODPlayInfo", "" },
    { "OnAudioUSBPlayInfo", "" },
    { "OnAudioMyMusicPlayInfo", "" },
    { "OnAudioDiscInfo", "" },
    { "OnAudioRadioInfo", "" },
    { "OnAudioMediaPlayInfo", "" },
    { "OnCANStringData", "" },
    { "On422StringData", "" },
    { "OnReserved1", "" },
    { "OnReserved2", "" },
    { "OnReserved3", "" },
    { "OnPictureClear", "" },
    { "OnPictureInfo", "" },
    { "OnAHUSetTempInfo", "" },
    { "OnAHUStatusInfo", "" },
    { "OnAHUCurrentTime", "" },
    { "OnAHUExternaltempInfo", "" },
    { "OnAHUShowRequest", "" },
    { "OnAHUModeInfo", "" },
    { "OnModuleStatusInfo", "" },
    { "OnKeyRecord", "" },
    { "OnKeyEvent", "type flag" },
};

// The number of a thunk has to equal its slot: EntryThunk<18> sits in the OnPictureClear slot and
// kEntries[18] is "OnPictureClear". After an insertion in the middle, every later number moves up
// by one. Two wrongly numbered thunks can still compile, and the calls would then be reported
// under the wrong names. A thunk left off at the end compiles as well and leaves its slot null.
const K7CallbackTable kTable {
    &EntryThunk<0>, // OnModuleVersion
    &EntryThunk<1>, // OnModuleIdInfo
    &EntryThunk<2>, // OnAudioNormalInfo
    &EntryThunk<3>, // OnAudioSoundInfo
    &EntryThunk<4>, // OnAudioSetupValueInfo
    &EntryThunk<5>, // OnAudioClockSettingInfo
    &EntryThunk<6>, // OnAudioBTInfo
    &EntryThunk<7>, // OnAudioIPODPlayInfo
    &EntryThunk<8>, // OnAudioUSBPlayInfo
    &EntryThunk<9>, // OnAudioMyMusicPlayInfo
    &EntryThunk<10>, // OnAudioDiscInfo
    &EntryThunk<11>, // OnAudioRadioInfo
    &EntryThunk<12>, // OnAudioMediaPlayInfo
    &EntryThunk<13>, // OnCANStringData
    &EntryThunk<14>, // On422StringData
    &EntryThunk<15>, // OnReserved1
    &EntryThunk<16>, // OnReserved2
    &EntryThunk<17>, // OnReserved3
    &EntryThunk<18>, // OnPictureClear
    &EntryThunk<19>, // OnPictureInfo
    &EntryThunk<20>, // OnAHUSetTempInfo
    &EntryThunk<21>, // OnAHUStatusInfo
    &EntryThunk<22>, // OnAHUCurrentTime
    &EntryThunk<23>, // OnAHUExternaltempInfo
    &EntryThunk<24>, // OnAHUShowRequest
    &EntryThunk<25>, // OnAHUModeInfo
    &EntryThunk<26>, // OnModuleStatusInfo
    &EntryThunk<27>, // OnKeyRecord
    &EntryThunk<28>, // OnKeyEvent
};

// Works because the table holds nothing but function pointers: 29 names times 8 bytes is 232 in a
// 64-bit build, and times 4 is 116 in a 32-bit one. It compares counts and can't notice two names
// in the wrong order.
static_assert(std::size(kEntries) * sizeof(void*) == sizeof(K7CallbackTable), "one name per entry");

// The profile list applies the macro to each of its profiles, so a library added there shows up
// here with no further change.
constexpr LibraryInfo kLibraries[] = { VELKA_K72013_PROFILES(VELKA_LIBRARY_INFO) };

// One plain function is enough for the whole family, as its libraries share a single table type.
// The table is passed by address and has static storage, so the pointer stays good after the call
// returns; the sink goes along as the last argument.
int RegisterCallbacks(FARPROC function, int id, IEntrySink* sink)
{
    // The export is a C function of exactly this type (KAZNOK7Bridge.h).
    return reinterpret_cast<KAZNOK7_RegisterCallbacksFn>(function)(id, &kTable, sink);
}

}

// A const object at namespace scope is local to its source file by default. The extern declaration
// in the header included above is what makes this one visible to others. The arrays it names,
// kLibraries and kEntries, are compile-time constants, so they are ready before any code runs.
const BridgeFamily kFamilyK72013 {
    "K7 2013",
    "KAZNOK7_",
    kKAZNOK7ExportNames,
    kLibraries,
    kEntries,
    true,
    &RegisterCallbacks,
};

}
