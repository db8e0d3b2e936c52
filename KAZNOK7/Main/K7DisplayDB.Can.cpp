// Decoders of the CAN frames the module forwards (id 0x3000 + CAN id), each
// 8 data bytes b0..b7. Multi-byte values inside a frame are big-endian. The
// dispatch has already dropped frames of fewer than 8 bytes.
#include "KAZNOK7/Main/K7DisplayDB.h"
#include "CECommonFiles/Decode/FormatFrequency.h"
#include "KAZNOK7/Main/K7Profile.h"
#include "KAZNOK7/Main/K7Reassembly.h"

#include <charconv>
#include <cstring>

namespace {

// Turns each 8-byte frame into fields of the library's display, climate or key state and then,
// when a listener is set, hands it a pointer to that whole state. State is updated with or without
// a listener; most decoders notify on each frame, while a few do so only on a change, a new key or
// a known band. The four play frames share DecodePlay and the two key frames share DecodeKeys,
// each driven by a constant table. Some fields have two writers, such as Indicator[0] and
// RadioBand, and there the latest frame wins.
constexpr BYTE kKeepByte = 0xFF; // "no news" in the volume and set-point bytes
constexpr int kVolumeMask = 0x3F;
constexpr int kSoundLevelOffset = 10;
constexpr int kSoundVolumeLimit = 45;
constexpr int kSetupCategoryValue = 4;
constexpr int kClockYearBase = 2000;
constexpr int kSetupSpeedMin = 1;
constexpr int kSetupSpeedMax = 11;
constexpr int kFanSpeedMin = 2; // b7 2..9 give fan speeds 1..8
constexpr int kFanSpeedMax = 9;
constexpr double kSetPointStep = 0.5;
constexpr double kSetPointBase = 16.0;
constexpr double kSetPointLow = 17.0; // at or below: LO
constexpr double kSetPointHigh = 32.0; // at or above: HI
constexpr double kOutsideOffset = 41.0;

// Radio bands as the state keeps them.
constexpr int kBandNone = 0;
// OnCan107 translates its codes 1, 2 and 4 into these values, while OnCan114 compares its frame's
// nibble with them directly, so changing one also changes what OnCan114 accepts.
constexpr int kBandFm1 = 2;
constexpr int kBandFm2 = 3;
constexpr int kBandAm = 4;

int Bit(BYTE value, int bit) { return (value >> bit) & 1; }
// Reads data[at] and data[at + 1], so `at` may be at most 6 in an 8-byte frame.
WORD BigEndian(const BYTE* data, int at) { return static_cast<WORD>((data[at] << 8) | data[at + 1]); }

// "%01d:%02d:%02d" without allocating; `text` holds kStateTextLength units.
void FormatPlayTime(int minutes, int seconds, char16_t* text)
{
    // The zeroed buffer is filled as plain characters first, because to_chars writes neither
    // char16_t nor a terminator. DecodePlay passes minutes of 0..15 and seconds of 0..63, so the
    // text has seven characters at most: 5 and 7 give "0:05:07".
    char digits[kStateTextLength] {};
    char* end = digits + kStateTextLength - 1;
    char* at = std::to_chars(digits, end, minutes / 60).ptr;
    *at++ = ':';
    // to_chars does not pad, so the leading zero of minutes and seconds is added by hand.
    if (minutes % 60 < 10)
        *at++ = '0';
    at = std::to_chars(at, end, minutes % 60).ptr;
    *at++ = ':';
    if (seconds < 10)
        *at++ = '0';
    at = std::to_chars(at, end, seconds).ptr;
    int i = 0;
    for (; digits + i < at; ++i)
        text[i] = static_cast<char16_t>(digits[i]);
    // Zeroing the rest terminates the text and removes what a longer earlier one left behind.
    for (; i < kStateTextLength; ++i)
        text[i] = 0;
}

}

// ---- head unit: source, popup, volume, indicators ----------------------

template <class Profile>
void CK7DisplayDB<Profile>::OnCan006(const BYTE* data, int)
{
    K7DisplayState& state = m_library.display;
    // The previous source moves only on a real change, so repeated frames do not overwrite it with
    // the current code.
    if (data[0] != state.SourceCode) {
        state.PreviousSourceCode = state.SourceCode;
        state.SourceCode = data[0];
    }
    // Must run before PopupCode is overwritten. It holds the old code only on the frame that
    // changes it: after code 6, a 7 gives 6, and the next 7 gives 0.
    state.PreviousPopupCode = state.PopupCode != data[1] ? state.PopupCode : 0;
    state.PopupCode = data[1];
    // Runs after both codes are stored, but before the flags, sound fields, indicators and volume
    // below are taken from this frame.
    GetPopupText(state); // on every frame, also with the same code

    state.SourceFlag = Bit(data[2], 0) ? 16 : 0;
    // b2 is split into three: 0x55 gives SourceFlag 16 from bit 0, SoundField 5 from bits 2..4 and
    // SoundField2 2 from bits 5..6.
    state.SoundField = (data[2] >> 2) & 7;
    state.SoundField2 = (data[2] >> 5) & 3;
    state.SoundField3 = data[3] >> 2;

    const BYTE b4 = data[4];
    const BYTE b5 = data[5];
    state.Indicator[0] = Bit(b4, 5);
    state.Indicator[1] = Bit(b5, 3);
    // Indicators 2 to 8 are cleared first, so they go dark when the low three bits of b4 are all
    // zero. Indicators 0 and 1 do not depend on that test.
    for (int i = 2; i <= 8; ++i)
        state.Indicator[i] = 0;
    if ((b4 & 7) != 0) {
        // Indicators 2 and 3 are opposites taken from one bit: b4 = 0x11 gives 0 and 1, with
        // indicator 7 on. Both are 0 only when the block is skipped.
        state.Indicator[2] = Bit(b4, 4) ? 0 : 1;
        state.Indicator[3] = Bit(b4, 4);
        state.Indicator[7] = Bit(b4, 0);
        state.Indicator[8] = Bit(b4, 1);
        state.Indicator[4] = Bit(b5, 5);
        state.Indicator[5] = Bit(b5, 6);
        state.Indicator[6] = Bit(b5, 7);
    }
    // Without this test the keep value would pass the mask and show as volume 63.
    if (data[7] != kKeepByte)
        state.Volume = data[7] & kVolumeMask;
    if (m_listener)
        m_listener->OnAudioNormalChanged(&state);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan101(const BYTE* data, int)
{
    K7DisplayState& state = m_library.display;
    const int mute = Bit(data[0], 4);
    const int lock = Bit(data[0], 2);
    // Repeated frames with the same two bits stop here, so the listener hears of changes only.
    if (mute == state.Mute && lock == state.Lock)
        return;
    state.Mute = mute;
    state.Lock = lock;
    if (m_listener)
        m_listener->OnAudioNormalChanged(&state);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan009(const BYTE*, int)
{
    // For a profile without this frame the body is empty. Otherwise the arrival alone sets the
    // flag; the data bytes are not read.
    if constexpr (Profile::kHasCan009) {
        m_library.display.Can009Flag = 1;
        if (m_listener)
            m_listener->OnAudioNormalChanged(&m_library.display);
    }
}

// ---- head unit: setup menu and settings ---------------------------------

template <class Profile>
void CK7DisplayDB<Profile>::OnCan016(const BYTE* data, int)
{
    K7DisplayState& state = m_library.display;
    // The category is the low nibble; the item stays in the high nibble's place, so b0 = 0x34
    // gives category 4 and item 0x30.
    state.SetupCategory = data[0] & 0x0F;
    state.SetupItem = data[0] & 0xF0;
    // Cleared on each frame because the branches below fill different fields; a value from the
    // previous category would otherwise remain.
    state.SetupValue = 0;
    state.SetupSubItem = 0;
    state.SetupSubItemHigh = 0;
    if (state.SetupCategory == kSetupCategoryValue) {
        state.SetupValue = data[1];
    } else if (Profile::kSetupSubItemShortcut && (data[0] & 0x11) == 0x11 && Bit(data[1], 4)) {
        // For b0 = 0x11 and b1 = 0x10 this gives sub-item 1 with a high part of 0; a profile
        // without the shortcut gets 0 and 0x10 from the branch below.
        state.SetupSubItem = 1;
    } else {
        state.SetupSubItem = data[1] & 0x0F;
        state.SetupSubItemHigh = data[1] & 0xF0;
    }
    if (m_listener)
        m_listener->OnSetupMenuChanged(&state);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan03A(const BYTE* data, int)
{
    K7DisplayState& state = m_library.display;
    int speed = data[4] & 0x0F;
    // Clamped instead of rejected: 0 becomes 1, and 12 to 15 become 11.
    speed = speed < kSetupSpeedMin ? kSetupSpeedMin : speed > kSetupSpeedMax ? kSetupSpeedMax : speed;
    // The position in this array is the index in SetupValues. Entries 2 and 3 keep their bits in
    // place, so entry 2 is 0 or 16, not 0 or 1.
    const int values[7]
        = { Bit(data[0], 0), Bit(data[0], 4), data[2] & 0x10, data[3] & 0xF0, speed, data[5] & 3, data[6] & 3 };
    // The copy is by bytes, so the elements of SetupValues must have the size of int and there
    // must be at least seven.
    std::memcpy(state.SetupValues, values, sizeof values);
    state.SetupBits3 = data[3] & 3;
    const int high = data[7] & 0xF0;
    // On for a high nibble of 1 to 8 in b7, off for 0 and for 9 to 15. OnCan006 writes the same
    // indicator from another bit.
    state.Indicator[0] = high >= 0x10 && high <= 0x80 ? 1 : 0;
    if (m_listener)
        m_listener->OnSetupStatusChanged(&state);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan03B(const BYTE* data, int)
{
    K7DisplayState& state = m_library.display;
    // Entry 0 is shifted down, while entry 2 stays in place as 0 or 16; readers have to compare
    // with the matching form.
    state.SetupValues2[0] = data[0] >> 4;
    state.SetupValues2[1] = Bit(data[1], 0);
    state.SetupValues2[2] = data[1] & 0x10;
    state.SetupValues2[3] = data[2] & 0x0F;
    state.SetupWord = BigEndian(data, 3);
    if (m_listener)
        m_listener->OnSetupStatus2Changed(&state);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan028(const BYTE* data, int)
{
    K7DisplayState& state = m_library.display;
    // Six bits with an offset of 10: raw 0 is -10, 10 is 0 and 20 is +10. There is no upper clamp,
    // so raw 63 gives 53.
    for (int i = 0; i < 5; ++i)
        state.SoundLevels[i] = (data[i] & 0x3F) - kSoundLevelOffset;
    const int volume = data[5] & 0x3F;
    // Larger values are cut to the limit, so 63 is stored as 45.
    state.SoundVolume = volume > kSoundVolumeLimit ? kSoundVolumeLimit : volume;
    state.SoundNibble = data[7] & 0x0F;
    if constexpr (Profile::kHasSoundNibbleHigh)
        state.SoundNibbleHigh = data[7] >> 4;
    if (m_listener)
        m_listener->OnSoundInfoChanged(&state);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan029(const BYTE* data, int)
{
    K7DisplayState& state = m_library.display;
    state.ClockHour = (data[0] >> 2) & 0x0F;
    // The minute straddles two bytes: the low two bits of b0 are its top, the high nibble of b1
    // its bottom, and the mask removes the hour bits shifted up with them. b0 = 0x2E and b1 = 0x58
    // give hour 11, minute 0x20 | 5 = 37 and period 2.
    state.ClockMinute = ((data[0] << 4) & 0x3F) | (data[1] >> 4);
    state.ClockPeriod = (data[1] >> 2) & 3;
    state.ClockDay = data[2] & 0x1F;
    state.ClockMonth = data[3] & 0x0F;
    state.ClockFlags = data[3] & 0xF0;
    // The byte counts from 2000, so 11 gives 2011.
    state.ClockYear = data[4] + kClockYearBase;
    if (m_listener)
        m_listener->OnClockSettingChanged(&state);
}

// ---- head unit: playback --------------------------------------------------

// Where one play frame's values go. The minute is the high nibble of b1 (the
// frame has no wider minute field that the head unit is known to fill).
template <class Profile>
struct CK7DisplayDB<Profile>::PlayFields {
    // A pointer to a whole array member, so each play time field must have exactly
    // kStateTextLength units.
    char16_t (K7DisplayState::*time)[kStateTextLength];
    std::int32_t K7DisplayState::*mode;
    std::int32_t K7DisplayState::*playState;
    WORD K7DisplayState::*value;
    WORD K7DisplayState::*numberA; // null: the frame has none
    // Not tested for null by DecodePlay, so each table must name a field here.
    WORD K7DisplayState::*numberB;
    int (IK7DisplayListener::*notify)(const K7DisplayState*);
};

template <class Profile>
void CK7DisplayDB<Profile>::DecodePlay(const BYTE* data, const PlayFields& fields)
{
    K7DisplayState& state = m_library.display;
    // The seconds are the upper six bits of b0: b0 = 0x1C and b1 = 0x50 give 7 seconds and 5
    // minutes. With at most 15 minutes the hour digit stays 0.
    FormatPlayTime(data[1] >> 4, data[0] / 4, state.*fields.time);
    state.*fields.mode = data[2] & 0x0F;
    state.*fields.playState = data[2] & 0xF0;
    // Nine bits divided by three, rounded down: bit 0 of b2 with b3 = 0x2C is 300 and gives 100;
    // the largest result is 170. That bit is also part of the mode nibble above.
    state.*fields.value = static_cast<WORD>(((Bit(data[2], 0) << 8) | data[3]) / 3);
    // A frame without this number leaves b4 and b5 unread and the state's fields as they were.
    if (fields.numberA)
        state.*fields.numberA = BigEndian(data, 4);
    state.*fields.numberB = BigEndian(data, 6);
    if (m_listener)
        (m_listener->*fields.notify)(&state);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan111(const BYTE* data, int)
{
    using S = K7DisplayState;
    // The table is built at compile time and only names members; DecodePlay applies it to the live
    // state. The order must follow PlayFields, since several neighbours have the same type and a
    // swap would still compile.
    static constexpr PlayFields kFields { &S::MediaPlayTime, &S::MediaPlayMode, &S::MediaPlayState, &S::MediaPlayValue,
        nullptr, &S::MediaNumberB, &IK7DisplayListener::OnMediaPlayChanged };
    DecodePlay(data, kFields);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan104(const BYTE* data, int)
{
    using S = K7DisplayState;
    static constexpr PlayFields kFields { &S::UsbPlayTime, &S::UsbPlayMode, &S::UsbPlayState, &S::UsbPlayValue, nullptr,
        &S::UsbNumberB, &IK7DisplayListener::OnUSBPlayChanged };
    DecodePlay(data, kFields);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan103(const BYTE* data, int)
{
    using S = K7DisplayState;
    // Unlike the media and USB tables, this one names a numberA, so b4 and b5 are stored as well.
    static constexpr PlayFields kFields { &S::IpodPlayTime, &S::IpodPlayMode, &S::IpodPlayState, &S::IpodPlayValue,
        &S::IpodNumberA, &S::IpodNumberB, &IK7DisplayListener::OnIPODPlayChanged };
    DecodePlay(data, kFields);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan11B(const BYTE* data, int)
{
    using S = K7DisplayState;
    static constexpr PlayFields kFields { &S::MyMusicPlayTime, &S::MyMusicPlayMode, &S::MyMusicPlayState,
        &S::MyMusicPlayValue, &S::MyMusicNumberA, &S::MyMusicNumberB, &IK7DisplayListener::OnMyMusicPlayChanged };
    DecodePlay(data, kFields);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan019(const BYTE* data, int)
{
    K7DisplayState& state = m_library.display;
    state.DiscWord0 = BigEndian(data, 0);
    state.DiscWord2 = BigEndian(data, 2);
    const BYTE b6 = data[6];
    const BYTE b7 = data[7];
    // Entries 5 and 6 overlap in bit 3 of b7: 0x18 gives 1 and 3, 0x08 gives 1 and 1. The element
    // type must match DiscFlags because the array is copied by bytes.
    const std::int32_t flags[7] = { Bit(b6, 0), Bit(b6, 2), Bit(b6, 4), Bit(b6, 6), b7 & 3, Bit(b7, 3), (b7 >> 3) & 3 };
    std::memcpy(state.DiscFlags, flags, sizeof flags);
    state.DiscByte5 = data[5] & 7;
    if (m_listener)
        m_listener->OnDiscInfoChanged(&state);
}

// ---- head unit: radio -------------------------------------------------------

template <class Profile>
void CK7DisplayDB<Profile>::OnCan106(const BYTE* data, int)
{
    K7DisplayState& state = m_library.display;
    // Widened to unsigned so that the shifts below keep their high bits until a mask removes them.
    const unsigned b[8] = { data[0], data[1], data[2], data[3], data[4], data[5], data[6], data[7] };
    // Six 7-bit AM values and six 8-bit FM values packed in the same frame.
    const unsigned am[kStatePresetCount]
        = { ((b[0] << 1) & 0x7F) | (b[1] >> 7), ((b[1] << 3) & 0x7F) | (b[2] >> 5), ((b[2] & 3) << 5) | (b[3] >> 3),
              b[4] >> 1, ((b[5] << 2) & 0x7F) | (b[6] >> 6), ((b[6] << 4) & 0x7F) | (b[7] >> 4) };
    // Each FM value starts two bits before the AM value of the same index and ends one bit before
    // it, so the two sets overlap. b1 = 0x15 and b2 = 0x40 give 0x54 | 1 = 85 for the second. Bits
    // above the eighth are still present here.
    const unsigned fm[kStatePresetCount] = { b[0], (b[1] << 2) | (b[2] >> 6), (b[2] << 4) | (b[3] >> 4),
        (b[3] << 6) | (b[4] >> 2), (b[5] << 1) | (b[6] >> 7), (b[6] << 3) | (b[7] >> 5) };
    for (int i = 0; i < kStatePresetCount; ++i) {
        // Both sets are formatted from each frame, whatever band is tuned; the frame is not tested
        // for which set it carries.
        FormatFrequency(kBandAm, am[i], state.RadioAmPresetTexts[i]);
        // The mask drops the neighbouring value's bits left by the shifts above.
        FormatFrequency(kBandFm1, fm[i] & 0xFF, state.RadioFmPresetTexts[i]);
    }
    if (m_listener)
        m_listener->OnRadioInfoChanged(&state);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan107(const BYTE* data, int)
{
    K7DisplayState& state = m_library.display;
    // Stored before the band is known, so a frame with an unknown band still changes the preset.
    state.RadioPreset = data[0] >> 4;
    switch (data[0] & 0x0F) {
    case 1:
        state.RadioBand = kBandFm1;
        break;
    case 2:
        state.RadioBand = kBandFm2;
        break;
    case 4:
        state.RadioBand = kBandAm;
        break;
    default:
        // An unknown band clears the band and leaves early: the frequency text keeps its last
        // value and the listener is not called.
        state.RadioBand = kBandNone;
        return;
    }
    // The AM value is b1 moved up one bit with the top bit of b2 below it; the mask drops b1's own
    // top bit. b1 = 0x2A and b2 = 0x80 give 85. For FM b1 is the value.
    const unsigned value = state.RadioBand == kBandAm ? ((data[1] << 1) | (data[2] >> 7)) & 0xFF : data[1];
    FormatFrequency(state.RadioBand, value, state.RadioFrequencyText);
    state.RadioScanMode = data[2] & 0x0F;
    state.RadioStereo = Bit(data[3], 0);
    if (m_listener)
        m_listener->OnRadioInfoChanged(&state);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan114(const BYTE* data, int)
{
    K7DisplayState& state = m_library.display;
    const int band = data[0] & 0x0F;
    // Only these three are accepted; anything else clears the band, keeps the old preset and tells
    // no one.
    if (band != kBandFm1 && band != kBandFm2 && band != kBandAm) {
        state.RadioBand = kBandNone;
        return;
    }
    state.RadioBand = band;
    state.RadioPreset = data[1] & 0x0F;
    // Other profiles take nothing from b7 and keep the text that OnCan107 formatted.
    if constexpr (Profile::kFrequencyFromCan114)
        FormatFrequency(band, data[7], state.RadioFrequencyText);
    if (m_listener)
        m_listener->OnRadioInfoChanged(&state);
}

// ---- head unit: Bluetooth phone ---------------------------------------------

template <class Profile>
void CK7DisplayDB<Profile>::OnCan02B(const BYTE* data, int)
{
    K7DisplayState& state = m_library.display;
    state.BluetoothStateHigh = data[0] >> 4;
    state.BluetoothStateLow = data[0] & 0x0F;
    if (m_listener)
        m_listener->OnBTInfoChanged(&state);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan102(const BYTE* data, int)
{
    K7DisplayState& state = m_library.display;
    state.PhoneWord1 = BigEndian(data, 1);
    state.PhoneNibble7 = data[7] & 0x0F;
    // The same bit is also bit 8 of PhoneWord1: b1 = 0x01 and b2 = 0x2C give the word 300 and the
    // flag 1.
    state.PhoneFlag = Bit(data[1], 0);
    state.PhoneValue = 0;
    state.PhoneValue2 = 0;
    state.PhoneNibble5 = data[5] & 0x0F;
    // Bits 4 and 5 are compared as a pair, so only 01 counts; 0x30 gives 0.
    state.PhoneBits5 = (data[5] & 0x30) == 0x10 ? 1 : 0;
    state.PhoneWord3 = BigEndian(data, 3);
    if (m_listener)
        m_listener->OnBTInfoChanged(&state);
}

// ---- steering-wheel and panel keys ------------------------------------------

template <class Profile>
struct CK7DisplayDB<Profile>::KeyBit {
    BYTE byte;
    BYTE mask; // any of these bits
    std::int32_t code;
    std::int32_t kind;
};

// The first listed bit found set names the key; none: code -1, kind 2.
// Returns whether the listener is to hear of it (a new key).
template <class Profile>
bool CK7DisplayDB<Profile>::DecodeKeys(const BYTE* data, const KeyBit* bits, int count, int& lastCode)
{
    constexpr std::int32_t kNoKey = -1;
    constexpr std::int32_t kPressKind = 2;
    K7ModuleInfo& module = m_library.module;
    // The result is reset first, so a frame without a key leaves code -1 and not the last key.
    // Both key frames write this same record.
    module.KeyType = 0;
    module.KeyValue = -1;
    module.KeyExtra = 0;
    module.KeyCode = kNoKey;
    module.KeyKind = kPressKind;
    // The order of the table is the priority when several bits are set at once.
    for (int i = 0; i < count; ++i) {
        if (data[bits[i].byte] & bits[i].mask) {
            module.KeyCode = bits[i].code;
            module.KeyKind = bits[i].kind;
            break;
        }
    }
    // A held key is reported once. A frame without a key sets lastCode to -1, so pressing the same
    // key again counts as new. Only the code is compared: going from kind 2 to kind 3 of one key
    // updates KeyKind but is not reported.
    const bool fresh = module.KeyCode != lastCode && module.KeyCode != kNoKey;
    // Must follow the comparison above, which needs the code of the frame before.
    lastCode = module.KeyCode;
    return fresh;
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan051(const BYTE* data, int)
{
    // With b2 = 0x03 both of its low bits are set and the earlier row wins: code 2, kind 2.
    static constexpr KeyBit kBits[] = {
        { 1, 0x10, 10, 2 },
        { 1, 0x01, 9, 2 },
        { 2, 0x01, 2, 2 },
        { 2, 0x02, 2, 3 },
        { 2, 0x10, 3, 2 },
        { 5, 0x01, 0, 2 },
        { 5, 0x10, 1, 2 },
        { 5, 0x02, 0, 3 },
        { 5, 0x20, 1, 3 },
        { 6, 0x01, 11, 2 },
        { 6, 0x02, 11, 3 },
        { 7, 0x40, 4, 2 },
        { 7, 0x80, 5, 2 },
    };
    // DecodeKeys stands first so that the key state and lastKey051 are updated even without a
    // listener. The last code is kept per frame id, so an empty 0x06B frame does not end a key
    // held here.
    if (DecodeKeys(data, kBits, std::size(kBits), m_library.lastKey051) && m_listener)
        m_listener->OnKeyRecordReceived(&m_library.module);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan06B(const BYTE* data, int)
{
    // Codes 0 to 5 also appear in OnCan051's table under other bits, so the listener cannot tell
    // from them which frame came. The last row's mask takes either of two bits for code 6.
    static constexpr KeyBit kBits[] = {
        { 0, 0x01, 4, 2 },
        { 0, 0x10, 5, 2 },
        { 1, 0x01, 0, 2 },
        { 1, 0x10, 1, 2 },
        { 1, 0x02, 0, 3 },
        { 1, 0x20, 1, 3 },
        { 2, 0x01, 2, 2 },
        { 2, 0x02, 2, 3 },
        { 2, 0x10, 3, 2 },
        { 3, 0x01, 8, 2 },
        { 3, 0x10, 7, 2 },
        { 3, 0x02, 8, 3 },
        { 3, 0x20, 7, 3 },
        { 4, 0x03, 6, 2 },
    };
    if (DecodeKeys(data, kBits, std::size(kBits), m_library.lastKey06B) && m_listener)
        m_listener->OnKeyRecordReceived(&m_library.module);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan63D(const BYTE* data, int)
{
    // Nothing is stored and repeats are not filtered. The low nibble goes first: b7 = 0x31 calls
    // with 1 and 3.
    if (m_listener)
        m_listener->OnKeyEventReceived(data[7] & 0x0F, data[7] >> 4);
}

// ---- climate unit -------------------------------------------------------------

namespace {

// -99.0 (LO) at or below 17.0, 99.0 (HI) at or above 32.0.
double SetPoint(BYTE raw)
{
    // Half-degree steps from 16: raw 2 is 17.0 and gives LO, 3 gives 17.5, 31 gives 31.5 and 32
    // gives HI.
    const double t = raw * kSetPointStep + kSetPointBase;
    if (t <= kSetPointLow)
        return kSetTemperatureLow;
    if (t >= kSetPointHigh)
        return kSetTemperatureHigh;
    return t;
}

}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan131(const BYTE* data, int)
{
    ClimateInfo& climate = m_library.climate;
    // Each side has its own keep value, so a frame can change one side only. Without the test 0xFF
    // would count as HI.
    if (data[0] != kKeepByte)
        climate.LeftSetTemperature = SetPoint(data[0]);
    if (data[4] != kKeepByte)
        climate.RightSetTemperature = SetPoint(data[4]);
    climate.OutsideTemperatureFlag = 0;
    if (m_listener)
        m_listener->OnAHUSetTempChanged(&climate);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan132(const BYTE* data, int)
{
    ClimateInfo& climate = m_library.climate;
    climate.AirFlowMode = data[0] & 0x0F;
    // The entries mix forms: 0, 2 and 5 keep their bits in place (entry 0 is 0 or 4), while 3 and
    // 4 are 0 or 1.
    climate.StatusBits[0] = data[1] & 4;
    climate.StatusBits[1] = data[2] & 0x0F;
    climate.StatusBits[2] = data[3] & 0xF0;
    climate.StatusBits[3] = Bit(data[3], 0);
    climate.StatusBits[4] = Bit(data[1], 0);
    climate.StatusBits[5] = data[5] & 0x30;
    // Values outside 2..9 give 0: 5 becomes speed 4, while 1 and 10 become 0.
    climate.FanSpeed = data[7] >= kFanSpeedMin && data[7] <= kFanSpeedMax ? data[7] - 1 : 0;
    if (!m_listener)
        return;
    m_listener->OnAHUStatusChanged(&climate);
    // Sent after the status call, so the listener already has the new state. A b0 of 0xFF holds
    // back only this request; AirFlowMode still takes its low nibble, 15.
    if (data[0] != kKeepByte && Bit(data[1], 4))
        m_listener->OnAHUShowRequested();
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan134(const BYTE* data, int)
{
    ClimateInfo& climate = m_library.climate;
    // Profiles differ in what counts as on: a b0 of 1 gives 0 here and 1 in the other branch.
    if constexpr (Profile::kCan134OnlyThree)
        climate.Can134Flag = data[0] == 3 ? 1 : 0;
    else
        climate.Can134Flag = data[0] != 0 ? 1 : 0;
    if (m_listener)
        m_listener->OnAHUStatusChanged(&climate);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan16A(const BYTE* data, int)
{
    ClimateInfo& climate = m_library.climate;
    climate.DisplayMode = data[1] >> 4;
    climate.DisplayModeFlag = Bit(data[0], 0);
    if (m_listener)
        m_listener->OnAHUModeChanged(&climate);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan502(const BYTE* data, int)
{
    ClimateInfo& climate = m_library.climate;
    climate.ClockByte2 = data[2];
    climate.ClockByte3 = data[3];
    climate.ClockByte4 = data[4];
    // The hour, minute and period are packed as in OnCan029, but go to the climate state, so the
    // two clocks do not overwrite each other. b0 = 0x1D and b1 = 0xE4 give 7:30, period 1.
    climate.ClockHour = static_cast<BYTE>((data[0] >> 2) & 0x0F);
    climate.ClockMinute = static_cast<BYTE>(((data[0] << 4) & 0x3F) | (data[1] >> 4));
    climate.ClockPeriod = static_cast<BYTE>((data[1] >> 2) & 3);
    climate.ClockNibble5 = static_cast<BYTE>(data[5] & 0x0F);
    if (m_listener)
        m_listener->OnAHUCurrentTimeChanged(&climate);
}

template <class Profile>
void CK7DisplayDB<Profile>::OnCan531(const BYTE* data, int)
{
    ClimateInfo& climate = m_library.climate;
    // Half degrees above -41: 0 gives -41, 82 gives 0 and 79, which is -1.5, gives -1.
    climate.OutsideTemperature = static_cast<std::int32_t>(data[0] / 2.0 - kOutsideOffset); // toward zero
    climate.OutsideTemperatureFlag = 0;
    if (m_listener)
        m_listener->OnAHUExternaltempChanged(&climate);
}

// The class is instantiated in K7DisplayDB.cpp; these members live here.
#define K7_CAN_DECODERS(P)                                                                                             \
    template void CK7DisplayDB<P>::OnCan006(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan009(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan016(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan019(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan028(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan029(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan02B(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan03A(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan03B(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan051(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan06B(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan101(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan102(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan103(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan104(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan106(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan107(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan111(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan114(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan11B(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan131(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan132(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan134(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan16A(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan502(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan531(const BYTE*, int);                                                         \
    template void CK7DisplayDB<P>::OnCan63D(const BYTE*, int);

// A new decoder has to be added to the macro's list, or its body is not instantiated here for
// other files to link with. Another profile needs a line of its own.
K7_CAN_DECODERS(VELKA_BRIDGE_PROFILE)
