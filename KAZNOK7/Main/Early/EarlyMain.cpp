// The main object's frame side and its fills. Where the libraries differ
// the profile says how, or the library's record or table has the field or
// entry (EarlyProfile.h).
#include "KAZNOK7/Main/Early/EarlyMain.h"
#include VELKA_BRIDGE_PROFILE_HEADER

#include "CECommonFiles/DLL/InitChecks.h"
#include "CECommonFiles/Serial/ModuleMessages.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace early {

namespace {

// Turns decoded state into the exported records and tells the host. The display database calls a
// Notify method after decoding a frame; the method fills the matching record in the library-wide
// state, then passes its address to the host's table entry through Call, so the record is complete
// before the host sees it. Layout differences are settled at compile time by asking whether a
// record has a field or the table an entry. Init and Deinit take turns on m_lifecycle, while the
// fills depend on the delivery lock held by the serial thread.
int Flag(bool value) { return value ? 1 : 0; }
// Both ends of the range count as inside: Kept(6, 1, 6) is 6, Kept(7, 1, 6) is 0, and Kept(0, 1,
// 5, 6) is 6.
int Kept(int value, int low, int high, int other = 0) { return value >= low && value <= high ? value : other; }

// Texts go bytewise: the records are packed.
template <std::size_t N, std::size_t M>
void CopyField(char16_t (*to)[N], const char16_t (&from)[M])
{
    // An array filled to its last element has no terminator; the search then ends at M, so the
    // view does not run past the array.
    const auto* end = std::find(from, from + M, u'\0');
    platform::CopyText(to, std::u16string_view(from, static_cast<std::size_t>(end - from)));
}

int SourceValue(int mode)
{
    // The position in this list plus one is the exported value, so the order is part of the
    // interface: 0x02 gives 1, 0x80 gives 6, and 0x93 gives 18 because it stands after 0xA2.
    // Sorting the list or inserting in the middle would renumber sources; a new one goes at the
    // end. An unlisted mode, such as the initial 1, gives 0.
    static constexpr int kModes[] = { 0x02, 0x40, 0x50, 0x51, 0x52, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x90, 0x91,
        0x92, 0xA0, 0xA1, 0xA2, 0x93 };
    const auto* at = std::find(std::begin(kModes), std::end(kModes), mode);
    return at == std::end(kModes) ? 0 : static_cast<int>(at - std::begin(kModes)) + 1;
}

// 0x10, 0x20, ..., 0x80 give 1..8.
int PopupModeB(int value) { return (value & 0x0F) == 0 && value >= 0x10 && value <= 0x80 ? value >> 4 : 0; }

// The play modes: 3..8 kept in every library; how 1, 2 and 14 map is each
// frame's own.
int PlayMode(int mode, PlayModes modes, int fourteen)
{
    if (mode == 1)
        return modes.one;
    if (mode == 2)
        return modes.two;
    // Mode 14 must be caught before the range test, which would turn it into 0 along with 0 and 9
    // to 13.
    if (mode == 0x0E)
        return fourteen;
    return Kept(mode, 3, 8);
}

// Replaces only the lowest byte of ModuleInfoValue and leaves the other three as the record holds
// them: 0x1234 with value 0x56 becomes 0x1256. The copies through memcpy are needed because a
// packed field may be misaligned, and they require the field to be at least four bytes wide.
template <class Record>
void SetInfoByte(Record& record, BYTE value)
{
    std::int32_t held;
    std::memcpy(&held, &record.ModuleInfoValue, sizeof held);
    held = static_cast<std::int32_t>((static_cast<std::uint32_t>(held) & ~0xFFu) | value);
    std::memcpy(&record.ModuleInfoValue, &held, sizeof held);
}

}

// Every object's link gets the library's one delivery lock, which is what makes two objects take
// turns on the shared records. A lock per object would not protect them.
template <class Profile>
CEarlyMain<Profile>::CEarlyMain(Library& library)
    : SerialLink(library.delivery)
    , DisplayDB(Profile::kDecoding, Profile::kSharedState ? &library.decoded : nullptr)
    , m_library(library)
{
    // The library is a function-local static, and one with a real destructor would be destroyed at
    // exit or unload. Adding, say, a std::string field stops the build here.
    static_assert(std::is_trivially_destructible_v<Library>, "the library's state outlives unloading threads");
}

// Members are destroyed only after this body, so the link is stopped while the database and the
// callbacks still exist.
template <class Profile>
CEarlyMain<Profile>::~CEarlyMain()
{
    Deinit();
}

template <class Profile>
BOOL CEarlyMain<Profile>::Init(int port, int baud, const DeviceConfig* config)
{
    std::lock_guard lock(m_lifecycle);
    // This names the database as the link's receiver. On failure nothing is started and the
    // listener is left as it was.
    if (!dll::ConfigureLink(Profile::kTag, SerialLink, &DisplayDB, port, baud, config))
        return FALSE;
    // The listener is set before the link starts, so the first frame already finds it.
    DisplayDB.SetListener(this);
    return SerialLink.Start();
}

template <class Profile>
BOOL CEarlyMain<Profile>::Deinit()
{
    std::lock_guard lock(m_lifecycle);
    // Stopping comes first, so that the receiver is not taken away while the link is still
    // delivering to it. The destructor comes through here again after an explicit Deinit.
    SerialLink.Stop();
    SerialLink.SetReceiver(nullptr);
    return TRUE;
}

// Does not take m_lifecycle, so registering does not wait for an Init or Deinit in progress.
template <class Profile>
BOOL CEarlyMain<Profile>::RegisterCallbacks(const Table* table, void* context)
{
    m_callbacks.Set(table, context);
    return TRUE;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyAudioNormalInfo(const DisplayState* state)
{
    auto& record = m_library.audioNormal;
    record.PopupOn = Flag(state->popupCode != 0);
    // Both lines are copied even with no popup, so PopupOn, not the text, says whether one is
    // showing.
    CopyField(&record.PopupLine1, state->popupLine1);
    CopyField(&record.PopupLine2, state->popupLine2);
    record.SourceValue = SourceValue(state->sourceMode);
    record.Reserved = Flag(state->reserved == 1);
    // The high nibble is expected in place, not shifted down: 0x30 gives 3, while a plain 3 gives
    // 0.
    record.PopupModeB = PopupModeB(state->byte6High);
    record.PopupModeC = Kept(state->byte7Low, 1, 6);
    // Picks between the two record layouts. The branch not taken may name fields the record lacks
    // only because the record's type depends on Profile.
    if constexpr (requires { record.SourceFlag; }) {
        record.SourceFlag = state->sourceFlag10;
        // Values 1 to 5 become 0 to 4 and everything else becomes 5, so a 0 from the frame is not
        // mistaken for the first mode.
        record.PopupModeA = Kept(state->byte6Low, 1, 5, 6) - 1;
        record.Value = state->sourceBit6;
    } else {
        record.Source10 = state->sourceFlag10;
        record.Source44 = state->sourceFlag44;
        record.Source60 = state->sourceFlag60;
        // kPopupOption is a pointer to a member of DisplayState: the profile chooses which decoded
        // field is exported here.
        record.PopupOption = state->*Profile::kPopupOption;
        // One step wider than in the other layout: 1 to 7 become 0 to 6, the rest 7.
        record.PopupModeA = Kept(state->byte6Low, 1, 7, 8) - 1;
        record.BluetoothHigh = state->btHigh;
        record.BluetoothLow = state->btLow;
    }
    Call(&Table::OnAudioNormalInfo, static_cast<const typename Profile::AudioNormal*>(&record));
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyAudioDiscInfo(const DisplayState* state)
{
    auto& record = m_library.disc;
    record.DiscNumber = state->discNumber;
    // The size is the record's, so the state's array must have at least as many bytes and the same
    // element type.
    std::memcpy(record.DiscFlags, state->discFlags, sizeof record.DiscFlags);
    Call(&Table::OnAudioDiscInfo, static_cast<const AudioDiscInfo*>(&record));
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyAudioSetupValueInfo(const DisplayState* state)
{
    auto& record = m_library.setupValue;
    // The numbering is shifted by one because the volume takes the first place: soundValue1 goes
    // to SetupValue2, and so on up to soundValue5 in SetupValue6.
    record.SetupValue1 = state->volume;
    record.SetupValue2 = state->soundValue1;
    record.SetupValue3 = state->soundValue2;
    record.SetupValue4 = state->soundValue3;
    record.SetupValue5 = state->soundValue4;
    record.SetupValue6 = state->soundValue5;
    // Inverted: the field is 1 when the high bits are zero, which is also the state before any
    // sound frame.
    record.SetupValue7 = Flag(state->soundByte6High == 0);
    record.SetupValue8 = state->soundFlag1;
    record.SetupValue9 = state->soundFlag2;
    Call(&Table::OnAudioSetupValueInfo, static_cast<const AudioSetupValueInfo*>(&record));
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyAudioClockSettingInfo(const DisplayState* state)
{
    auto& record = m_library.clockSetting;
    // Three layouts exist: hour and minute, a flag alone, or a flag with mode and text. The inner
    // test is reached only by records without Hour, and a clock mode other than 1 or 2 is exported
    // as 0.
    if constexpr (requires { record.Hour; }) {
        record.Hour = state->clockHour;
        record.Minute = state->clockMinute;
    } else {
        record.ClockFlag = Flag(state->clockFlag != 0);
        if constexpr (requires { record.ClockText; }) {
            record.ClockMode = Kept(state->clockMode, 1, 2);
            CopyField(&record.ClockText, state->clockText);
        }
    }
    Call(&Table::OnAudioClockSettingInfo, static_cast<const typename Profile::ClockSetting*>(&record));
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyAudioBTInfo(const DisplayState* state)
{
    auto& record = m_library.bt;
    // Only the exact value 1 counts as on; a flag of 2 would give 0.
    record.BluetoothOn = Flag(state->btFlag == 1);
    record.PhoneActive = state->phoneFlag;
    record.MenuId = Kept(state->btMenuId, 1, 4);
    CopyField(&record.BluetoothText1, state->btLine1);
    CopyField(&record.BluetoothText2, state->btLine2);
    Call(&Table::OnAudioBTInfo, static_cast<const AudioBTInfo*>(&record));
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyAudioIPODPlayInfo(const DisplayState* state)
{
    auto& record = m_library.ipodPlay;
    CopyField(&record.PlayTime, state->ipodTime);
    // The number comes from the text state, not from the play fields around it, so it is whatever
    // was last stored there.
    record.Number = state->text.ipodNumber;
    // The byte that means playing is the profile's for the iPod, while the USB fill compares with
    // a fixed 1.
    record.PlayFlag = Flag(state->ipodByte5 == Profile::kIpodPlaying);
    // Mode 14 becomes 9 here, just above the kept 3 to 8; the USB and media fills turn it into 0.
    record.PlayMode = PlayMode(state->ipodMode, Profile::kIpodModes, 9);
    Call(&Table::OnAudioIPODPlayInfo, static_cast<const AudioIPODPlayInfo*>(&record));
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyAudioUSBPlayInfo(const DisplayState* state)
{
    auto& record = m_library.usbPlay;
    CopyField(&record.PlayTime, state->usbTime);
    record.Number = state->text.usbNumber;
    record.PlayFlag = Flag(state->usbByte5 == 1);
    record.PlayMode = PlayMode(state->usbMode, Profile::kUsbModes, 0);
    Call(&Table::OnAudioUSBPlayInfo, static_cast<const AudioUSBPlayInfo*>(&record));
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyAudioRadioInfo(const DisplayState* state)
{
    auto& record = m_library.radio;
    const int band = state->radioBand;
    // The band is checked at both ends before it indexes the profile's table, and one outside
    // gives 0. The size is cast to int so that the comparison stays signed.
    record.Band = band >= 0 && band < static_cast<int>(Profile::kRadioBands.size()) ? Profile::kRadioBands[band] : 0;
    record.Preset = Kept(state->radioPreset, 1, 6);
    record.RadioFlag = Flag(state->radioByte3 == 1);
    // Several flags can be set at once, and the order decides: B wins over C, and C over A. With A
    // and C both set the state is 3; with all three it is 2.
    record.RadioState = state->radioFlagB ? 2 : state->radioFlagC ? 3 : state->radioFlagA ? 1 : 0;
    CopyField(&record.FrequencyText, state->frequencyText);
    Call(&Table::OnAudioRadioInfo, static_cast<const AudioRadioInfo*>(&record));
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyAudioMediaPlayInfo(const DisplayState* state)
{
    auto& record = m_library.mediaPlay;
    CopyField(&record.PlayTime, state->mediaTime);
    record.Number = state->text.mediaNumber;
    // Modes 1 and 2 mean different things for a disc, so the current source picks the mapping:
    // 0x82 uses the disc modes, 0x83 the general ones. The result therefore depends on sourceMode
    // being up to date when a media frame arrives.
    const bool disc = state->sourceMode >= 0x80 && state->sourceMode <= 0x82;
    record.PlayMode = PlayMode(state->mediaMode, disc ? Profile::kMediaDiscModes : Profile::kMediaModes, 0);
    if constexpr (requires { record.PlayFlag; })
        record.PlayFlag = state->mediaFlag;
    Call(&Table::OnAudioMediaPlayInfo, static_cast<const typename Profile::MediaPlay*>(&record));
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyAudioStringData(const DisplayState* state)
{
    auto& record = m_library.strings;
    const TextState& text = state->text;
    record.LineCount = text.displayTextCount;
    record.NameCount = text.phoneTextCount;
    // The loop stops at the record's slots even if the count is larger. Slots beyond the count are
    // not cleared: after three lines and then one, the second and third still hold the old texts,
    // so a reader must go by LineCount.
    for (int i = 0; i < std::min(text.displayTextCount, kSlotCount); ++i) {
        // A slot is either a structure with an attribute beside its text or the bare text.
        // Attributes outside 1 to 3 become 0.
        if constexpr (requires { record.Lines[i].Attribute; }) {
            record.Lines[i].Attribute = Kept(text.displayAttributes[i], 1, 3);
            CopyField(&record.Lines[i].Text, text.displayTexts[i]);
        } else {
            CopyField(&record.Lines[i], text.displayTexts[i]);
        }
    }
    // The names follow the same rules as the lines, with a count of their own.
    for (int i = 0; i < std::min(text.phoneTextCount, kSlotCount); ++i) {
        if constexpr (requires { record.Names[i].Attribute; }) {
            record.Names[i].Attribute = Kept(text.phoneAttributes[i], 1, 3);
            CopyField(&record.Names[i].Text, text.phoneTexts[i]);
        } else {
            CopyField(&record.Names[i], text.phoneTexts[i]);
        }
    }
    record.Number = text.textNumber;
    Call(&Table::OnCANStringData, static_cast<const typename Profile::Strings*>(&record));
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyAHUSetTempInfo(const ClimateState* climate)
{
    // A table without this entry skips the whole fill: the record stays untouched and the answer
    // is still 1. The status, mode and show request methods work the same way.
    if constexpr (requires { &Table::OnAHUSetTempInfo; }) {
        auto& record = m_library.ahuSetTemp;
        // Until a decoder writes them, both sides are exported as -99.0.
        record.LeftSetTemperature = climate->leftSetTemp;
        record.RightSetTemperature = climate->rightSetTemp;
        record.SetTemperatureFlag = Flag(climate->tempFlag != 0);
        Call(&Table::OnAHUSetTempInfo, static_cast<const AHUSetTempInfo*>(&record));
    }
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyAHUStatusInfo(const ClimateState* climate)
{
    if constexpr (requires { &Table::OnAHUStatusInfo; }) {
        auto& record = m_library.ahuStatus;
        record.Status = Kept(climate->status0Low, 1, 6);
        // The bit becomes 1 or 2, not 0 or 1: clear gives 1, set gives 2.
        record.Intake = climate->status1Bit2 == 0 ? 1 : 2;
        record.Flag2 = Flag(climate->status2Low == 13);
        // The high nibble is compared in place, so the value looked for is 0x10 and not 1.
        record.Flag3 = Flag(climate->status3High == 0x10);
        record.Flag4 = climate->status3Bit0;
        record.FanSpeed = climate->fanSpeed;
        record.Flag6 = climate->status1Bit0;
        // Bits 4 and 5 also stay in place: 0x10 gives 1, 0x20 gives 2, and neither or both set
        // gives 0.
        if constexpr (requires { record.Value7; })
            record.Value7 = climate->status5Bits == 0x10 ? 1 : climate->status5Bits == 0x20 ? 2 : 0;
        Call(&Table::OnAHUStatusInfo, static_cast<const typename Profile::AHUStatus*>(&record));
    }
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyAHUCurrentTime(const ClimateState* climate)
{
    auto& record = m_library.ahuTime;
    CopyField(&record.ClockText, climate->clockText);
    Call(&Table::OnAHUCurrentTime, static_cast<const AHUCurrentTime*>(&record));
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyAHUExternaltempInfo(const ClimateState* climate)
{
    auto& record = m_library.ahuExternalTemp;
    record.OutsideTemperature = climate->outsideTemp;
    // This is the same tempFlag that the set-temperature fill exports. A record without the field
    // shows a lacking reading only by its value, which starts as kNoOutsideTemperature.
    if constexpr (requires { record.OutsideTemperatureValid; })
        record.OutsideTemperatureValid = Flag(climate->tempFlag != 0);
    Call(&Table::OnAHUExternaltempInfo, static_cast<const typename Profile::ExternalTemp*>(&record));
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyAHUShowRequest()
{
    if constexpr (requires { &Table::OnAHUShowRequest; })
        Call(&Table::OnAHUShowRequest);
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyAHUModeInfo(const ClimateState* climate)
{
    if constexpr (requires { &Table::OnAHUModeInfo; }) {
        auto& record = m_library.ahuMode;
        // The position is the exported mode: 0x20 gives 1, 0x30 gives 2 and 0x40 gives 3. An
        // unknown byte gives 0 and so looks the same as 0x00.
        static constexpr int kModes[] = { 0x00, 0x20, 0x30, 0x40 };
        const auto* at = std::find(std::begin(kModes), std::end(kModes), climate->modeByte);
        record.AHUDisplayMode = at == std::end(kModes) ? 0 : static_cast<int>(at - std::begin(kModes));
        Call(&Table::OnAHUModeInfo, static_cast<const hg::AHUModeInfo*>(&record));
    }
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyModuleStatusInfo(const ModuleState* module)
{
    auto& record = m_library.moduleStatus;
    record.Voltage = module->voltage;
    // This has to agree with illuminationAsItCame in the profile's decoding, or the level would be
    // scaled twice or not at all.
    if constexpr (Profile::kIlluminationAsItCame) {
        constexpr int kDarkLevel = 255;
        record.IlluminationOn = Flag(module->illumination == 1);
        // The received level counts only while the illumination is on: off with a level of 40
        // still exports 255.
        record.IlluminationLevel
            = module->illumination == 1 ? ScaleIlluminationLevel(module->illuminationLevel) : kDarkLevel;
    } else {
        record.IlluminationOn = module->illumination;
        record.IlluminationLevel = module->illuminationLevel;
    }
    Call(&Table::OnModuleStatusInfo, static_cast<const typename Profile::ModuleStatus*>(&record));
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyKeyRecord(const ModuleState* module)
{
    auto& record = m_library.keyRecord;
    // Only the code and the state come from the decoded frame; type, value and extra get the same
    // constants each time.
    record.KeyType = 0;
    record.KeyCode = module->keyCode;
    record.KeyKind = module->keyState;
    record.KeyValue = -1;
    record.KeyExtra = 0;
    Call(&Table::OnKeyRecord, static_cast<const KeyRecordInfo*>(&record));
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyModuleVersion(const ModuleState* module)
{
    auto& record = m_library.moduleVersion;
    // Changes one byte of the info value, so the record must not be cleared before this fill if
    // the upper bytes matter.
    SetInfoByte(record, module->infoByte);
    CopyField(&record.ModuleName, module->moduleName);
    CopyField(&record.ModuleVersionText, module->versionText);
    Call(&Table::OnModuleVersion, static_cast<const ModuleVersionInfo*>(&record));
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyKeyEvent(int value, int flag)
{
    // Has no record: both values go straight to the host, and the result of Call is returned
    // instead of a fixed 1.
    if constexpr (requires { &Table::OnKeyEvent; })
        return Call(&Table::OnKeyEvent, value, flag);
    return 1;
}

template <class Profile>
int CEarlyMain<Profile>::NotifyModuleIdInfo(const ModuleState* module)
{
    ModuleIdInfo* own = &m_library.moduleId;
    // With kOwnIdentityRecord each object fills its own record, so one object's identity does not
    // overwrite another's. The pointer lets both cases share the fill below.
    if constexpr (Profile::kOwnIdentityRecord)
        own = &m_moduleId;
    ModuleIdInfo& record = *own;
    record.MakerIndex = module->makerIndex;
    record.ProductNumber = module->unitNumber;
    record.ModuleTypeIndex = module->typeIndex;
    record.Variant = module->variantLetter;
    record.VehicleIndex = module->vehicleIndex;
    CopyField(&record.VersionText, module->versionText);
    CopyField(&record.SubVersionText, module->secondVersionText);
    // The result of Call goes back to the database here, unlike in the other record fills, which
    // answer 1.
    return Call(&Table::OnModuleIdInfo, static_cast<const ModuleIdInfo*>(&record));
}

// The member templates are defined only in this source, so other units link against this
// instantiation. They must be built with the same VELKA_BRIDGE_PROFILE, or the methods they call
// are not found.
template class CEarlyMain<VELKA_BRIDGE_PROFILE>;

}

// The library's link, compiled once, here.
template class CModuleLink<VELKA_BRIDGE_PROFILE::Link>;
