// Listener operations 1 to 16: the head unit's decoded state into the
// exported audio records. A conversion writes only the fields it names, so a
// record gathers what several frames said.
#include "KAZNOK7/Main/K7Main.h"
#include "KAZNOK7/Main/K7Profile.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace {

using Pair = std::pair<int, int>;
using Map = std::initializer_list<Pair>;

// The value `map` gives for `from`, else `otherwise`.
template <class Pairs>
int MappedIn(int from, const Pairs& map, int otherwise = 0)
{
    // Searches from the front, so the first pair with a matching key wins. An unlisted value gives
    // `otherwise`, which by default cannot be told from a pair that maps to 0.
    for (const auto& [key, value] : map)
        if (key == from)
            return value;
    return otherwise;
}
// A braced list cannot be deduced for the template parameter of `MappedIn`. This overload fixes
// the type to `Map`, so callers can write their pairs in place.
int Mapped(int from, Map map, int otherwise = 0) { return MappedIn(from, map, otherwise); }

// `from` when it lies in low..high, else 0.
int InRange(int from, int low, int high) { return from >= low && from <= high ? from : 0; }

// Copies a zero-terminated state text into a (possibly unaligned) record
// field of `capacity` units; the rest of the field is zeroed.
void CopyField(void* field, std::size_t capacity, const char16_t* text, std::size_t textCapacity)
{
    // The search for the terminator stops at `textCapacity`, so a text that fills its whole buffer
    // without a zero is taken at full length and nothing beyond it is read.
    const std::u16string_view view(text, static_cast<std::size_t>(std::find(text, text + textCapacity, u'\0') - text));
    platform::CopyText(field, capacity, view);
}

// The play records' shared conversion.
struct PlaySource {
    // Must point to a buffer of at least `kStateTextLength` units, because `ConvertPlay` searches
    // that far for the terminator.
    const char16_t* time;
    int state;
    int mode;
};

// Shared by the iPod, USB, My Music and media records: raw 0x30 becomes 6 and 0xA0 becomes 2.
// Unlisted states, such as 0x50, become 0.
constexpr Pair kPlayStates[] { { 0x20, 1 }, { 0x30, 6 }, { 0x40, 3 }, { 0x60, 5 }, { 0x80, 4 }, { 0xA0, 2 } };

// Fills only the time, state and mode. The caller supplies its own mode pairs, because the same
// raw mode means different things per source: 2 becomes 6 for the iPod but 4 for USB. The numbers
// differ too, so each caller copies those itself after this call.
void ConvertPlay(AudioPlayInfo& record, const PlaySource& source, Map modes)
{
    CopyField(&record.PlayTime, kPlayTimeLength, source.time, kStateTextLength);
    record.PlayState = MappedIn(source.state, kPlayStates);
    record.PlayMode = Mapped(source.mode, modes);
}

// Packs scattered raw codes into a dense 0 to 33, for example 0x49 to 11 and 0xFF to 33. The
// results are what the host receives, so new codes belong at the end with new numbers. Code 0x04
// maps to 0, and so does anything unlisted.
constexpr Pair k422ScreenCodes[] { { 0x04, 0 }, { 0x06, 1 }, { 0x40, 2 }, { 0x41, 3 }, { 0x42, 4 }, { 0x43, 5 },
    { 0x44, 6 }, { 0x45, 7 }, { 0x46, 8 }, { 0x47, 9 }, { 0x48, 10 }, { 0x49, 11 }, { 0x50, 12 }, { 0x51, 13 },
    { 0x52, 14 }, { 0x53, 15 }, { 0x54, 16 }, { 0x55, 17 }, { 0x60, 18 }, { 0x61, 19 }, { 0x62, 20 }, { 0x63, 21 },
    { 0x70, 22 }, { 0x71, 23 }, { 0x31, 24 }, { 0x32, 25 }, { 0x33, 26 }, { 0x34, 27 }, { 0x35, 28 }, { 0xA4, 29 },
    { 0xA5, 30 }, { 0xA6, 31 }, { 0xA7, 32 }, { 0xFF, 33 } };

// The record's CanTextKind: fixed kinds first, then the source group of the
// second kind with the state's kind 0x20 or 0x21.
int CanTextKindOf(int kind, int kind2)
{
    // These kinds decide the result alone, whatever `kind2` holds: 0x23 gives 11 even if `kind2`
    // is 0x40.
    const int fixed = Mapped(kind, { { 0x23, 11 }, { 0x50, 12 }, { 0x35, 13 }, { 0x30, 14 } });
    if (fixed != 0 || (kind != 0x20 && kind != 0x21))
        return fixed;
    // Sorts the source into groups 1 to 5. A source outside the list gives 0, which is returned
    // before the offset below could turn it into 5.
    const int group = Mapped(kind2,
        { { 0x40, 1 }, { 0x42, 1 }, { 0x43, 1 }, { 0x44, 2 }, { 0x46, 2 }, { 0x47, 2 }, { 0x48, 2 }, { 0x50, 3 },
            { 0x52, 3 }, { 0x53, 3 }, { 0x54, 3 }, { 0x70, 4 }, { 0x60, 5 }, { 0x63, 5 } });
    if (group == 0)
        return 0;
    // Kind 0x20 keeps 1 to 5 and kind 0x21 moves to 6 to 10, just below the fixed 11 to 14. With
    // `kind2` 0x50 the group is 3, so kind 0x20 gives 3 and kind 0x21 gives 8. A sixth group would
    // collide with these ranges.
    return kind == 0x20 ? group : group + 5;
}

AudioMode ModeOf(int raw)
{
    // The range is tested before the cast, because a cast alone would wrap: 0x141 would turn into
    // 0x41 and select a mode nobody sent.
    return raw >= 0 && raw <= 0xFF ? AudioModeFromRawByte(static_cast<BYTE>(raw)) : AUDIO_MODE_OFF;
}

}

// Like the other handlers here, this writes into the shared record and then calls the host with
// its address. It takes no lock itself, so the calling thread must already hold `delivery`. The
// record has to be complete before `Call`, since the host may read it during the callback.
template <class Profile>
int CK7Main<Profile>::OnAudioNormalChanged(const K7DisplayState* state)
{
    auto& record = m_library.audioNormal;
    // Inverted: the field is 1 when the state's flag is 0.
    record.SourceFlagClear = state->SourceFlag == 0 ? 1 : 0;
    record.AudioMode = ModeOf(state->SourceCode);
    record.PopupActive = state->PopupCode != 0 ? 1 : 0;
    // Values outside the range are reported as 0 and not clamped to the nearest limit: an icon of
    // 3 gives 0, not 2.
    record.PopupIcon = InRange(state->PopupIcon, 1, 2);
    record.PopupButtons = InRange(state->PopupButtons, 1, 8);
    record.PopupPhoneGroup = state->PopupPhoneGroup;
    record.PopupNameFirst = state->PopupNameFirst;
    record.PopupLineCount = state->PopupLineCount;
    // Copies every line slot, whatever `PopupLineCount` says, so the record holds no line from an
    // earlier popup that the state has since dropped.
    for (int line = 0; line < kPopupLineCount; ++line)
        CopyField(&record.PopupLines[line], kPopupLineLength, state->PopupLines[line], kPopupLineLength);
    record.SoundField = InRange(state->SoundField, 1, 5);
    record.SoundField2 = state->SoundField2;
    // Must run before `SoundField3` is overwritten below. For the inputs 5, 0, 7 the current value
    // goes 5, 0, 7; the previous one becomes 5 at the second call and stays 5 at the third,
    // because the current value was 0 by then. An unchanged 5 sent twice also makes the previous
    // value 5.
    if (record.SoundField3 != 0)
        record.SoundField3Previous = record.SoundField3; // the last non-zero value
    record.SoundField3 = InRange(state->SoundField3, 1, 16);
    // Starts at index 1; `Indicator[0]` is delivered by `OnSetupStatusChanged` instead.
    record.Indicator1 = state->Indicator[1];
    record.Indicator2 = state->Indicator[2];
    record.Indicator3 = state->Indicator[3];
    record.Indicator4 = state->Indicator[4];
    record.Indicator5 = state->Indicator[5];
    record.Indicator6 = state->Indicator[6];
    record.Indicator7 = state->Indicator[7];
    record.Indicator8 = state->Indicator[8];
    record.Volume = state->Volume;
    record.Mute = state->Mute;
    record.Lock = state->Lock;
    // Decided at compile time. In a template the branch not taken is not instantiated, so a
    // profile without this frame can use a record type that has no `Can009Seen`.
    if constexpr (Profile::kHasCan009)
        record.Can009Seen = state->Can009Flag == 1 ? 1 : 0;
    Call(&K7CallbackTable::OnAudioNormalInfo, 1, GetAudioNormalInfo());
    return 1;
}

// Fills the menu fields of the same record that `OnAudioNormalChanged` writes and reports it
// through the same callback. The host therefore cannot tell from the callback which group of
// fields changed.
template <class Profile>
int CK7Main<Profile>::OnSetupMenuChanged(const K7DisplayState* state)
{
    auto& record = m_library.audioNormal;
    const int category = state->SetupCategory;
    // Anything outside 1 to 4 becomes 5, not 0 as in the fields below.
    record.SetupCategory = category >= 1 && category <= 4 ? category : 5;
    const int item = state->SetupItem;
    // The item number sits in the high nibble and the low nibble must be empty: 0x30 gives 3,
    // while 0x35 and 0x80 give 0.
    record.SetupItem = (item & 0x0F) == 0 && item >= 0x10 && item <= 0x70 ? item >> 4 : 0;
    record.SetupSubItem = InRange(state->SetupSubItem, 1, 6);
    const int option = state->SetupSubItemHigh;
    // Same scheme as the item, but it ends at 0x60, so 0x70 is a valid item and yet gives 0 as an
    // option.
    record.SetupOption = (option & 0x0F) == 0 && option >= 0x10 && option <= 0x60 ? option >> 4 : 0;
    record.SetupRawValue = state->SetupValue;
    Call(&K7CallbackTable::OnAudioNormalInfo, 1, GetAudioNormalInfo());
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnSetupValueChanged(const K7DisplayState*)
{
    // No decoder reports it: the record keeps its defaults.
    Call(&K7CallbackTable::OnAudioSetupValueInfo, 1, GetAudioSetupValueInfo());
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnClockSettingChanged(const K7DisplayState* state)
{
    AudioClockSettingInfo& record = m_library.clockSetting;
    record.ClockHour = state->ClockHour;
    record.ClockMinute = state->ClockMinute;
    record.ClockDay = state->ClockDay;
    record.ClockMonth = state->ClockMonth;
    record.ClockYear = state->ClockYear;
    // Only a period of exactly 1 gives 0; every other value, 0 included, gives 1.
    record.ClockPeriodFlag = state->ClockPeriod == 1 ? 0 : 1;
    const int flags = state->ClockFlags;
    // Here the index starts at 0, so 0 cannot stand for an unknown value and 6 does that instead:
    // 0x10 gives 0, 0x60 gives 5, and 0x00, 0x15 or 0x70 give 6.
    record.ClockFlagsIndex = (flags & 0x0F) == 0 && flags >= 0x10 && flags <= 0x60 ? (flags >> 4) - 1 : 6;
    Call(&K7CallbackTable::OnAudioClockSettingInfo, 1, GetAudioClockSettingInfo());
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnBTInfoChanged(const K7DisplayState* state)
{
    AudioBTInfo& record = m_library.bt;
    record.PhoneWord1 = state->PhoneWord1;
    // Raw 1 and 2 change places, 3 to 5 keep their value, and the rest, including 0, become 0.
    record.PhoneState = Mapped(state->PhoneNibble7, { { 2, 1 }, { 1, 2 }, { 4, 4 }, { 5, 5 }, { 3, 3 } });
    record.PhoneNibble5 = state->PhoneNibble5;
    record.PhoneBits5 = state->PhoneBits5;
    record.PhoneValue = state->PhoneValue;
    record.PhoneFlag = state->PhoneFlag == 1 ? 1 : 0;
    record.PhoneValue2 = InRange(state->PhoneValue2, 1, 4);
    // Phone texts have the same length in state and record, so one constant serves as both the
    // field's capacity and the search limit.
    CopyField(&record.PhoneText1, kPhoneTextLength, state->PhoneTexts[0], kPhoneTextLength);
    CopyField(&record.PhoneText2, kPhoneTextLength, state->PhoneTexts[1], kPhoneTextLength);
    record.PhoneWord3 = state->PhoneWord3;
    Call(&K7CallbackTable::OnAudioBTInfo, 1, GetAudioBTInfo());
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnIPODPlayChanged(const K7DisplayState* state)
{
    AudioIPODPlayInfo& record = m_library.ipodPlay;
    // Raw modes 6 and 7 both become 1, so the host cannot tell them apart. Modes outside the list,
    // such as 4, become 0.
    ConvertPlay(record, { state->IpodPlayTime, state->IpodPlayState, state->IpodPlayMode },
        { { 2, 6 }, { 6, 1 }, { 7, 1 }, { 12, 5 } });
    record.PlayValue = state->IpodPlayValue;
    record.NumberA = state->IpodNumberA;
    record.NumberB = state->IpodNumberB;
    Call(&K7CallbackTable::OnAudioIPODPlayInfo, 1, GetAudioIPODPlayInfo());
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnUSBPlayChanged(const K7DisplayState* state)
{
    AudioUSBPlayInfo& record = m_library.usbPlay;
    // The iPod's mode 12 is not known here, while 4 and 8 are: 4 becomes 3 and 8 becomes 2.
    ConvertPlay(record, { state->UsbPlayTime, state->UsbPlayState, state->UsbPlayMode },
        { { 2, 4 }, { 4, 3 }, { 6, 1 }, { 8, 2 } });
    record.PlayValue = state->UsbPlayValue;
    record.NumberB = state->UsbNumberB; // NumberA: the USB frame has none
    Call(&K7CallbackTable::OnAudioUSBPlayInfo, 1, GetAudioUSBPlayInfo());
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnMyMusicPlayChanged(const K7DisplayState* state)
{
    AudioMyMusicPlayInfo& record = m_library.myMusicPlay;
    // Only two modes are listed, so raw 4, which gives 3 for USB, gives 0 here.
    ConvertPlay(
        record, { state->MyMusicPlayTime, state->MyMusicPlayState, state->MyMusicPlayMode }, { { 2, 4 }, { 6, 1 } });
    record.PlayValue = state->MyMusicPlayValue;
    record.NumberA = state->MyMusicNumberA;
    record.NumberB = state->MyMusicNumberB;
    Call(&K7CallbackTable::OnAudioMyMusicPlayInfo, 1, GetAudioMyMusicPlayInfo());
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnMediaPlayChanged(const K7DisplayState* state)
{
    AudioMediaPlayInfo& record = m_library.mediaPlay;
    // The USB pairs plus raw 7, which is treated like 6.
    ConvertPlay(record, { state->MediaPlayTime, state->MediaPlayState, state->MediaPlayMode },
        { { 2, 4 }, { 4, 3 }, { 6, 1 }, { 7, 1 }, { 8, 2 } });
    // The media record carries its numbers crosswise; PlayValue stays as it was.
    record.NumberA = state->MediaNumberB;
    record.NumberB = state->MediaPlayValue;
    Call(&K7CallbackTable::OnAudioMediaPlayInfo, 1, GetAudioMediaPlayInfo());
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnDiscInfoChanged(const K7DisplayState* state)
{
    AudioDiscInfo& record = m_library.disc;
    // Raw 2 and 3 change places: 2 gives 3 and 3 gives 2. Raw 0 and values above 3 give 0.
    constexpr Pair kThreeWay[] { { 1, 1 }, { 2, 3 }, { 3, 2 } };
    record.DiscWord0 = state->DiscWord0;
    record.DiscWord2 = state->DiscWord2;
    record.DiscIcon = state->DiscFlags[0];
    record.AuxIconState = state->DiscFlags[1];
    record.UsbIcon = state->DiscFlags[2];
    record.UsbIcon2 = state->DiscFlags[3];
    // Only flags 4 and 6 go through the table; the other flags reach the host with their raw
    // values.
    record.BTIcon = MappedIn(state->DiscFlags[4], kThreeWay);
    record.DiscFlag = state->DiscFlags[5];
    record.DiscByte5 = state->DiscByte5;
    record.VoiceRecognition = MappedIn(state->DiscFlags[6], kThreeWay);
    // There is no exported getter for this record, so the host learns its address from this
    // callback. The cast passes it as a pointer to const, because the library alone writes the
    // record.
    Call(&K7CallbackTable::OnAudioDiscInfo, 1, static_cast<const AudioDiscInfo*>(&record));
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnRadioInfoChanged(const K7DisplayState* state)
{
    AudioRadioInfo& record = m_library.radio;
    // Raw 4 becomes 1, while 2 and 3 keep their value. Raw 1 is unlisted and gives 0, so it does
    // not collide with the result for 4.
    record.RadioBand = Mapped(state->RadioBand, { { 4, 1 }, { 2, 2 }, { 3, 3 } });
    record.RadioPreset = InRange(state->RadioPreset, 1, 6);
    // Not in numeric order: raw 8, 9 and 10 give 1, 3 and 2.
    record.RadioScanMode = Mapped(state->RadioScanMode, { { 8, 1 }, { 10, 2 }, { 9, 3 } });
    record.RadioStereo = state->RadioStereo;
    // The texts share one array: slot 0 holds the frequency, then come all AM presets, then all FM
    // presets. The array needs 1 + 2 * `kStatePresetCount` slots.
    CopyField(&record.RadioTexts[0], kRadioTextLength, state->RadioFrequencyText, kStateTextLength);
    for (int i = 0; i < kStatePresetCount; ++i) {
        CopyField(&record.RadioTexts[1 + i], kRadioTextLength, state->RadioAmPresetTexts[i], kStateTextLength);
        // The FM block starts right after the last AM slot: for i = 0 the AM text goes to slot 1
        // and the FM text to slot 1 + `kStatePresetCount`.
        CopyField(&record.RadioTexts[1 + kStatePresetCount + i], kRadioTextLength, state->RadioFmPresetTexts[i],
            kStateTextLength);
    }
    Call(&K7CallbackTable::OnAudioRadioInfo, 1, GetAudioRadioInfo());
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnCANStringChanged(const K7DisplayState* state)
{
    AudioStringData& record = m_library.strings;
    // The count says which slots are current. The loop fills at most `kTextSlotCount` slots and
    // leaves the others alone: after three texts and then one, slots 1 and 2 still hold the
    // earlier texts.
    record.CanTextCount = state->CanTextCount;
    for (int i = 0; i < state->CanTextCount && i < kTextSlotCount; ++i)
        CopyField(&record.CanTexts[i], kTextSlotLength, state->CanTexts[i], kTextSlotLength);
    // The second kind is used twice: on its own for the mode, and with the first kind for
    // `CanTextKind`.
    record.CanTextMode = ModeOf(state->CanTextKind2);
    record.CanTextKind = CanTextKindOf(state->CanTextKind, state->CanTextKind2);
    // The cast keeps the low 16 bits, so 0x12345 would arrive as 0x2345.
    record.CanTextNumber1 = static_cast<WORD>(state->CanTextNumbers[0]);
    record.CanTextNumber2 = static_cast<WORD>(state->CanTextNumbers[1]);
    Call(&K7CallbackTable::OnCANStringData, 1, GetAudioStringData());
    return 1;
}

template <class Profile>
int CK7Main<Profile>::On422StringChanged(const K7DisplayState* state)
{
    // The same record that `OnCANStringChanged` fills. Each handler writes only its own group of
    // fields, so the host finds the latest texts of both kinds at one address.
    AudioStringData& record = m_library.strings;
    record.Text422Count = state->Text422Count;
    // Works on a local copy because the state is const and must keep the raw code for the next
    // conversion. The state's array must not be longer than `kText422AttributeCount`, or the copy
    // would overrun this buffer.
    BYTE attributes[kText422AttributeCount];
    std::copy(std::begin(state->Text422Attributes), std::end(state->Text422Attributes), attributes);
    // Only attribute 1 is translated, for example 0x50 to 12; the others pass through unchanged.
    attributes[1] = static_cast<BYTE>(MappedIn(attributes[1], k422ScreenCodes));
    // Copied as bytes, so the record's field needs no particular alignment.
    std::memcpy(&record.Text422Attributes, attributes, sizeof attributes);
    for (int i = 0; i < state->Text422Count && i < kTextSlotCount; ++i)
        CopyField(&record.Text422Texts[i], kTextSlotLength, state->Text422Texts[i], kTextSlotLength);
    Call(&K7CallbackTable::On422StringData, 1, GetAudioStringData());
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnSoundInfoChanged(const K7DisplayState* state)
{
    auto& record = m_library.audioNormal;
    for (int i = 0; i < 5; ++i)
        record.SoundLevels[i] = state->SoundLevels[i];
    record.SoundVolume = state->SoundVolume;
    // Shifts raw 2, 3 and 4 down to 1, 2 and 3; raw 1 is not listed and gives 0.
    record.SoundMode = Mapped(state->SoundNibble, { { 2, 1 }, { 3, 2 }, { 4, 3 } });
    if constexpr (Profile::kHasSoundNibbleHigh)
        record.SoundModeHigh = InRange(state->SoundNibbleHigh, 1, 3);
    // The sound entry, though it carries the main record.
    Call(&K7CallbackTable::OnAudioSoundInfo, 1, GetAudioNormalInfo());
    return 1;
}

// Writes the setup values of the main record. Some are copied raw and others reduced to a few
// codes, so the fallback has to be checked field by field.
template <class Profile>
int CK7Main<Profile>::OnSetupStatusChanged(const K7DisplayState* state)
{
    auto& record = m_library.audioNormal;
    const std::int32_t* v = state->SetupValues;
    record.SetupA1 = v[0];
    record.SetupA2 = v[1];
    // Compares the whole value, not a bit: 16 gives 1, but 17 or 48 give 0.
    record.SetupA3 = v[2] == 16 ? 1 : 0;
    record.SetupA4 = Mapped(v[3], { { 0x10, 1 }, { 0x20, 2 }, { 0x30, 3 } });
    record.SetupA5 = v[4];
    // This field and `SetupA6` know only the results 1 and 2. Anything but 2, including 0, is
    // reported as 1, so 0 never reaches the host here.
    record.SetupA8 = state->SetupBits3 == 2 ? 2 : 1;
    record.SetupA6 = v[5] == 2 ? 2 : 1;
    record.SetupA7 = v[6] == 1 ? 1 : 0;
    // The one indicator that `OnAudioNormalChanged` leaves out.
    record.Indicator0 = state->Indicator[0];
    Call(&K7CallbackTable::OnAudioNormalInfo, 1, GetAudioNormalInfo());
    return 1;
}

// Adds a second group of setup values to the main record without touching those of
// `OnSetupStatusChanged`, so either may arrive first.
template <class Profile>
int CK7Main<Profile>::OnSetupStatus2Changed(const K7DisplayState* state)
{
    auto& record = m_library.audioNormal;
    const std::int32_t* v = state->SetupValues2;
    record.SetupB1 = v[0];
    record.SetupB2 = v[1] == 1 ? 1 : 0;
    record.SetupB3 = v[2] == 16 ? 1 : 0;
    record.SetupB4 = v[3];
    record.SetupB5 = state->SetupWord;
    Call(&K7CallbackTable::OnAudioNormalInfo, 1, GetAudioNormalInfo());
    return 1;
}

// The bodies live in this source file, so other files can link to them only if they are
// instantiated here. A new operation needs its own line in this list, or the link fails with an
// undefined symbol.
#define K7_AUDIO_OPERATIONS(P)                                                                                         \
    template int CK7Main<P>::OnAudioNormalChanged(const K7DisplayState*);                                              \
    template int CK7Main<P>::OnSetupMenuChanged(const K7DisplayState*);                                                \
    template int CK7Main<P>::OnSetupValueChanged(const K7DisplayState*);                                               \
    template int CK7Main<P>::OnClockSettingChanged(const K7DisplayState*);                                             \
    template int CK7Main<P>::OnBTInfoChanged(const K7DisplayState*);                                                   \
    template int CK7Main<P>::OnIPODPlayChanged(const K7DisplayState*);                                                 \
    template int CK7Main<P>::OnUSBPlayChanged(const K7DisplayState*);                                                  \
    template int CK7Main<P>::OnMyMusicPlayChanged(const K7DisplayState*);                                              \
    template int CK7Main<P>::OnDiscInfoChanged(const K7DisplayState*);                                                 \
    template int CK7Main<P>::OnRadioInfoChanged(const K7DisplayState*);                                                \
    template int CK7Main<P>::OnMediaPlayChanged(const K7DisplayState*);                                                \
    template int CK7Main<P>::OnCANStringChanged(const K7DisplayState*);                                                \
    template int CK7Main<P>::On422StringChanged(const K7DisplayState*);                                                \
    template int CK7Main<P>::OnSoundInfoChanged(const K7DisplayState*);                                                \
    template int CK7Main<P>::OnSetupStatusChanged(const K7DisplayState*);                                              \
    template int CK7Main<P>::OnSetupStatus2Changed(const K7DisplayState*);

// Instantiates for the one profile this build is made for.
K7_AUDIO_OPERATIONS(VELKA_BRIDGE_PROFILE)
