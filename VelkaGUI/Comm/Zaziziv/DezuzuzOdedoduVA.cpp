/*
 * Turns numbered messages into fields of the records m_audio, m_ahu and m_status, and into display
 * texts. OnMessage finds the decoder through RouteOf, checks or pads the bytes and calls it; the
 * decoder stores its fields first and then tells the listener, if one is set. Decoders change just
 * the fields their frame carries, so a record mixes the latest values of several ids. Two states
 * reach across messages: the version message opens or closes the gate for head-unit frames, and
 * the phone text depends on the audio mode stored before it.
 */
#include "VelkaGUI/Comm/Zaziziv/DezuzuzOdedoduVA.h"

#include "CECommonFiles/Decode/FormatFrequency.h"
#include "CECommonFiles/Serial/ModuleMessages.h"
#include "CECommonFiles/Util/LittleEndian.h"
#include "VelkaGUI/Comm/Zaziziv/AudioModes.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

constexpr BYTE kLinkValidMark = 'M';

// Bands as the head unit numbers them, and as the shared formatter does.
constexpr int kBandAM = 2;
constexpr int kBandFM1 = 4;
constexpr int kBandFM2 = 6;
constexpr int kSharedBandFM = 2;
constexpr int kSharedBandAM = 4;

// Prints each byte as two hex digits with nothing between them: 0x03 and 0x45 give "0345".
std::u16string TimeText(BYTE high, BYTE low) { return platform::FormatText(u"%02X%02X", high, low); }

}

std::u16string FormatVuvazidFrequency(int band, int value)
{
    // The two band numberings clash: 2 is AM for the head unit but FM for the formatter, so a band
    // must be mapped before it is passed on. A band outside the three known ones gives an empty
    // text.
    int shared = 0;
    if (band == kBandAM)
        shared = kSharedBandAM;
    else if (band == kBandFM1 || band == kBandFM2)
        shared = kSharedBandFM;
    else
        return {};
    char16_t text[kFrequencyTextLength] {};
    FormatFrequency(shared, static_cast<unsigned>(value), text);
    return text;
}

void GetDiscStatusText(int code, int discNumber, std::u16string& text)
{
    // Clearing first means a code without a row leaves the text empty instead of showing the
    // previous status.
    text.clear();
    struct Row {
        int code;
        const char16_t* plain;
        const char16_t* numbered; // null: the plain form always
    };
    static constexpr Row kRows[] = {
        { 1, u"Loading Disc", u"Loading Disc %d" },
        { 2, u"Eject Disc", u"Eject Disc %d" },
        { 3, u"Insert Disc", u"Insert Disc %d" },
        { 4, u"Wait", nullptr },
        { 5, u"Reading Disc", u"Reading Disc %d" },
        { 6, u"Searching Disc", nullptr },
        { 7, u"Change Disc", u"Change Disc %d" },
        { 8, u"No Disc", nullptr },
        { 9, u"Disc Full", nullptr },
        { 19, u"Eject All", nullptr },
        { 20, u"Reading Error", nullptr },
        { 21, u"Disc Error", nullptr },
        { 22, u"Control Error", nullptr },
        { 23, u"Media Error", nullptr },
        { 24, u"Too High Temp", nullptr },
        { 25, u"Disc Error 22", nullptr },
        { 26, u"Disc Error 41", nullptr },
        { 27, u"Disc Error 42", nullptr },
        { 28, u"Unmatch Mecha", nullptr },
        { 29, u"Mechanism Error", nullptr },
        { 36, u"Loading Error", nullptr },
        { 37, u"Reading Error", nullptr },
        { 38, u"No Song", nullptr },
        { 40, u"Loading USB", nullptr },
        { 41, u"Loading iPod", nullptr },
        { 42, u"Loading Error", nullptr },
        { 43, u"Reading Error", nullptr },
        { 44, u"No song", nullptr },
        { 45, u"No Connection", nullptr },
        { 46, u"No Media", nullptr },
    };
    for (const Row& row : kRows) {
        if (row.code != code)
            continue;
        // Disc number 0 selects the plain form: code 5 gives "Reading Disc" with disc 0 and
        // "Reading Disc 3" with disc 3.
        if (!row.numbered || discNumber == 0) {
            text.assign(row.plain);
            return;
        }
        // "%d" of the numbered form, without a formatted temporary.
        const std::u16string_view form = row.numbered;
        // A numbered form must contain "%d"; the text before and after these two characters is
        // copied around the digits.
        const std::size_t mark = form.find(u"%d");
        // Room for a minus sign and the ten digits of the longest 32-bit number.
        constexpr int kDigits = 11;
        char16_t digits[kDigits] {};
        int at = kDigits;
        // Negating as unsigned keeps the lowest int from overflowing.
        unsigned n = discNumber < 0 ? 0u - static_cast<unsigned>(discNumber) : static_cast<unsigned>(discNumber);
        // Digits come out last one first, so the buffer fills from its end and `at` finishes on
        // the first character: 12 stores '2', then '1' before it.
        do {
            digits[--at] = static_cast<char16_t>(u'0' + n % 10);
            n /= 10;
        } while (n != 0);
        if (discNumber < 0)
            digits[--at] = u'-';
        text.assign(form.substr(0, mark));
        text.append(digits + at, digits + kDigits);
        text.append(form.substr(mark + 2));
        return;
    }
}

void GetPhoneStatusText(int audioMode, int status, std::u16string& text)
{
    static constexpr const char16_t* kCall[] = {
        u"전화왔습니다.",
        u"통화 연결중 ...",
        u"통화중 ...",
        u"통화 거부",
        u"최근 통화",
        u"송화음 차단",
        u"통화 종료",
        nullptr,
    };
    static constexpr const char16_t* kRegistration[] = {
        u"동작 실패(에러)",
        nullptr,
        u"등록되었습니다.",
        u"휴대폰 등록 실패",
        u"연결중 ...",
        u"연결 되었습니다.",
        u"연결 실패.",
        u"휴대폰 등록 후 사용하십시오.",
        u"휴대폰 리스트 삭제",
        u"휴대폰 연결 후 사용하십시오.",
        u"삭제중 ...",
        u"삭제 되었습니다.",
        u"연결 해제중 ...",
        u"연결 해제 되었습니다.",
        u"연결 되었습니다.",
        nullptr,
    };
    const char16_t* found = nullptr;
    switch (audioMode) {
    case kAudioModeCall:
        // Masking and shifting by 5 leaves 0 to 7, which fits the eight rows, and drops bit 4:
        // 0x40 and 0x50 both pick row 2, the pair OnCan18E counts as an active call.
        found = kCall[(status & 0xF0) >> 5];
        break;
    case kAudioModePhoneMessage:
        found = u"연결 되어 있습니다.";
        break;
    case kAudioModePrivateCall:
        found = u"비밀 통화";
        break;
    case kAudioModePhoneRegistration:
        // The low four bits reach 0 to 15, so the table needs all sixteen rows, including the null
        // ones.
        found = kRegistration[status & 0x0F];
        break;
    default:
        break;
    }
    // Null table rows and other audio modes both end here as an empty text, since assign must not
    // be given a null pointer.
    text.assign(found ? found : u"");
}

double DecodeSetTemperature(int value)
{
    // The two ends are markers, not temperatures: 0 becomes 0.0 and 30 becomes 9999.0. Between
    // them each step is half a degree, from 1 = 17.5 to 29 = 31.5. Code that compares or prints
    // set points must handle both markers first.
    constexpr int kLow = 0;
    constexpr int kHigh = 30;
    if (value == kLow)
        return 0.0;
    if (value == kHigh)
        return 9999.0;
    return (value - 1) * 0.5 + 17.5;
}

CDezuzuzOdedoduVA::Route CDezuzuzOdedoduVA::RouteOf(WORD id)
{
    using DB = CDezuzuzOdedoduVA;
    struct Row {
        WORD id;
        Decoder decoder;
    };
    static constexpr Row kModuleRows[] = {
        { MSG_MODULE_VERSION, &DB::OnModuleVersionMsg },
        { MSG_MODULE_STATUS, &DB::OnModuleStatusMsg },
    };
    static constexpr Row kHeadUnitRows[] = {
        { 0x308B, &DB::OnCan08B },
        { 0x3180, &DB::OnCan180 },
        { 0x3181, &DB::OnCan181 },
        { 0x3182, &DB::OnCan182 },
        { 0x3183, &DB::OnCan183 },
        { 0x3184, &DB::OnCan184 },
        { 0x3186, &DB::OnCan186 },
        { 0x3187, &DB::OnCan187 },
        { 0x3188, &DB::OnCan188 },
        { 0x318C, &DB::OnCan18C },
        { 0x318D, &DB::OnCan18D },
        { 0x318E, &DB::OnCan18E },
        { 0x3480, &DB::OnCan480 },
        { 0x3581, &DB::OnCan581 },
    };
    // Module messages get minimum 0 and no gate, because OnMessage pads them; the version message
    // has to pass while the link is invalid, or the gate could not open.
    for (const Row& row : kModuleRows)
        if (row.id == id)
            return { row.decoder, 0, false };
    for (const Row& row : kHeadUnitRows)
        if (row.id == id)
            return { row.decoder, kCanFrameBytes, true };
    return {};
}

int CDezuzuzOdedoduVA::OnMessage(WORD id, const BYTE* data, int length)
{
    // Null data counts as zero bytes: a module message then decodes as all zeros, and a head-unit
    // frame fails the length check.
    if (!data)
        length = 0;
    const Route route = RouteOf(id);
    if (!route.decoder)
        return TRUE;
    if (!route.headUnit) {
        // The module's own messages: what did not come reads as 0.
        BYTE padded[kCanFrameBytes] {};
        // Bytes beyond the eighth are cut off, which keeps the copy inside the buffer.
        if (length > 0)
            std::memcpy(padded, data, static_cast<std::size_t>(std::min(length, kCanFrameBytes)));
        (this->*route.decoder)(padded);
        return TRUE;
    }
    // A forwarded CAN frame is whole or nothing, and passes only while the
    // module's mark is there.
    if (length < route.minimum || !m_linkValid)
        return TRUE;
    (this->*route.decoder)(data);
    return TRUE;
}

void CDezuzuzOdedoduVA::OnModuleVersionMsg(const BYTE* data)
{
    // The flag starts at 0, so head-unit frames are dropped until a version message brings the
    // mark. A later one without it, or too short to hold byte 1, closes the gate again.
    m_linkValid = data[1] == kLinkValidMark ? 1 : 0;
    if (m_listener)
        m_listener->OnModuleVersion(data[0]);
}

void CDezuzuzOdedoduVA::OnModuleStatusMsg(const BYTE* data)
{
    // The byte counts tenths: 138 becomes 13.8.
    m_status.Voltage = data[0] / 10.0;
    m_status.StatusByte = data[2];
    m_status.IlluminationOn = data[5] != 0 ? 1 : 0;
    m_status.IlluminationLevel = ReadLittleEndian<WORD>(data + 6);
    if (m_listener)
        m_listener->OnIllumination(&m_status);
}

void CDezuzuzOdedoduVA::OnCan08B(const BYTE* data)
{
    m_audio.ListArrows = data[0];
    m_audio.PhoneValue = data[2];
    m_audio.VolumeState = data[4];
    if (m_listener)
        m_listener->OnAudioStatus(&m_audio);
}

void CDezuzuzOdedoduVA::OnCan180(const BYTE* data)
{
    constexpr int kModeCdRaw = 8;
    constexpr int kModeMp3Raw = 12;
    // Raw 8 and 12 are replaced before anything is stored, so the record and its readers see 16
    // and 20.
    int mode = data[0];
    if (mode == kModeCdRaw)
        mode = kAudioModeCdTrack;
    else if (mode == kModeMp3Raw)
        mode = kAudioModeCdFilePlay;
    m_audio.AudioMode = mode;
    m_audio.DiscNumber = data[1] >> 4;
    // Uses the disc number stored just above, so that line must stay first.
    GetDiscStatusText(data[5], m_audio.DiscNumber, m_audio.MessageText);
    m_audio.MenuItem = data[2];
    // Byte 2 is the selected item of whichever mode is on; the copy keeps the phone list's item
    // when other modes overwrite MenuItem.
    if (mode == kAudioModePhoneList)
        m_audio.PhoneListItem = data[2];
    m_audio.PlayMode = data[3];
    m_audio.LcdState = data[6];
    if (m_listener)
        m_listener->OnAudioMode(&m_audio);
}

void CDezuzuzOdedoduVA::OnCan181(const BYTE* data)
{
    // Tone bytes are sent shifted up by 10 so that they stay positive: 10 means 0 and 4 means -6.
    // Volume has no such shift.
    constexpr int kToneOffset = 10;
    m_audio.EqPreset = data[0] & 0x0F;
    m_audio.SurroundMode = data[0] >> 4;
    m_audio.Treble = data[1] - kToneOffset;
    m_audio.Volume = data[2];
    m_audio.Balance = data[3] - kToneOffset;
    m_audio.Bass = data[4] - kToneOffset;
    m_audio.Fader = data[5] - kToneOffset;
    m_audio.Middle = data[6] - kToneOffset;
    m_audio.AdjustState = data[7];
    if (m_listener)
        m_listener->OnSoundSettings(&m_audio);
}

void CDezuzuzOdedoduVA::OnCan182(const BYTE* data)
{
    m_audio.Band = data[0] >> 4;
    m_audio.RadioStatus = data[0] & 0x0F;
    m_audio.CdTimeText = TimeText(data[2], data[3]);
    m_audio.StereoState = data[4];
    // Reads the band stored above, so the band must be set first.
    m_audio.FrequencyText = FormatVuvazidFrequency(m_audio.Band, data[5]);
    if (m_listener)
        m_listener->OnRadioInfo(&m_audio);
}

void CDezuzuzOdedoduVA::OnCan183(const BYTE* data)
{
    m_ahu.AirDirection = data[0] & 0x07;
    // Bits 3 to 6 hold the fan value, and 0 and 1 both mean no bars. Byte 0x2B gives air direction
    // 3 and raw fan 5, stored as 4; raw 9 gives 8, the top of the painters' 0 to 8.
    const int fan = (data[0] & 0x78) >> 3;
    m_ahu.FanSpeed = fan == 0 ? 0 : fan - 1;
    const int autoAC = data[1];
    // These four values are kept whole; others lose their high half, so 0x50 stays 0x50 but 0x51
    // becomes 1.
    m_ahu.AutoAC = autoAC == 0 || autoAC == 0x40 || autoAC == 0x50 || autoAC == 0x80 ? autoAC : autoAC & 0x0F;
    m_ahu.ModeByte = data[2];
    m_ahu.FlagByte = data[3];
    if (m_listener)
        m_listener->OnAHUStatus(&m_ahu);
}

void CDezuzuzOdedoduVA::OnCan184(const BYTE* data)
{
    m_ahu.Headlight = data[6];
    if (m_listener)
        m_listener->OnHeadlight(&m_ahu);
}

void CDezuzuzOdedoduVA::OnCan186(const BYTE* data)
{
    constexpr int kSlotEmpty = 1;
    constexpr int kSlotChanger = 3;
    m_audio.CurrentDiscSlot = (data[0] & 0x38) >> 3;
    // Two bits per slot, in slot order. If kVuvazidDiscSlots grows, a slot without its own entry
    // here reads 0 and counts as present.
    const int states[kVuvazidDiscSlots] = {
        data[0] & 0x03,
        (data[1] >> 3) & 0x03,
        data[1] & 0x03,
        (data[2] >> 3) & 0x03,
        data[2] & 0x03,
        data[3] & 0x03,
    };
    for (int i = 0; i < kVuvazidDiscSlots; ++i) {
        const int state = states[i];
        // States 1 and 3 mean no disc, 0 and 2 a disc. A 3 in one slot is enough to set
        // BackgroundType to 2 for the whole record.
        m_audio.DiscPresent[static_cast<std::size_t>(i)] = state == kSlotEmpty || state == kSlotChanger ? 0 : 1;
        if (state == kSlotChanger)
            m_audio.BackgroundType = 2;
    }
    if (m_listener)
        m_listener->OnDeviceStatus(&m_audio);
}

void CDezuzuzOdedoduVA::OnCan187(const BYTE* data)
{
    // Half-degree steps from -40. The floor matters below zero: 79 is -0.5 and becomes -1, where
    // the cast alone would give 0.
    m_ahu.OutsideTemp = static_cast<int>(std::floor(data[0] * 0.5 - 40.0));
    m_ahu.LeftTemp = DecodeSetTemperature(data[2]);
    m_ahu.RightTemp = DecodeSetTemperature(data[4]);
    if (m_listener)
        m_listener->OnAHUTemperature(&m_ahu);
}

void CDezuzuzOdedoduVA::OnCan188(const BYTE* data)
{
    const int button = data[0];
    // Single-bit codes pass, except 4; other values, including 0 and combined bits, are dropped.
    // No record keeps the button, so without a listener it is lost.
    const bool known
        = button == 1 || button == 2 || button == 8 || button == 16 || button == 32 || button == 64 || button == 128;
    if (known && m_listener)
        m_listener->OnButton(button);
}

void CDezuzuzOdedoduVA::OnCan18C(const BYTE* data)
{
    m_audio.DiscTimeText = TimeText(data[4], data[5]);
    if (m_listener)
        m_listener->OnDiscTime(&m_audio);
}

void CDezuzuzOdedoduVA::OnCan18D(const BYTE* data)
{
    m_audio.FilePlayState = data[0];
    m_audio.FileTimeText = TimeText(data[4], data[5]);
    if (m_listener)
        m_listener->OnFileTime(&m_audio);
}

void CDezuzuzOdedoduVA::OnCan18E(const BYTE* data)
{
    // The state stays in the high four bits, unshifted: 0x20 is stored as 0x20, not 2.
    m_audio.BtState = data[0] & 0xF0;
    // The text follows the mode of the last 0x3180 and is not rebuilt when the mode changes, only
    // when the next 0x318E comes.
    GetPhoneStatusText(m_audio.AudioMode, data[1], m_audio.PhoneText);
    const int call = data[1] & 0xF0;
    m_audio.CallActive = call == 0x40 || call == 0x50 ? 1 : 0;
    if (m_listener)
        m_listener->OnPhoneStatus(&m_audio);
}

void CDezuzuzOdedoduVA::OnCan581(const BYTE* data)
{
    m_ahu.KeyState = data[2];
    if (m_listener)
        m_listener->OnKeyState(&m_ahu);
}
