/*
 * Decodes the module's messages into a DecodedState and passes the changed part on to a listener.
 * OnMessage finds the decoder and minimum length for an id, checks the length and calls the
 * decoder, which writes the module, display or climate state. What differs between libraries comes
 * from the EarlyDecoding: extra routes, masks, switches, tables and reading functions. Some
 * decoders depend on what an earlier message left in the state, such as the popup code in
 * OnBluetooth or the mode byte in OnClimateStatus. Without a listener the state is still kept up
 * to date.
 */
#include "KAZNOK7/Main/Early/EarlyDisplayDB.h"

#include "CECommonFiles/Decode/FormatFrequency.h"
#include "CECommonFiles/Decode/MultiFrameAssembly.h"
#include "CECommonFiles/Serial/ModuleMessages.h"
#include "KAZNOK7/Main/Early/ClimateDecode.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace early {

namespace {

constexpr const char* kTag = "K7DisplayDB";

// The bool parameter reduces a masked byte to yes or no first, so a set 0x40 and a set 0x01 give
// the same flag.
int Flag(bool value) { return StateFlag(value); }

}

// Given a shared state, the object owns none and the shared one must outlive it; otherwise it
// makes its own. m_state takes its pointer from m_own, so the class must declare m_own first.
CEarlyDisplayDB::CEarlyDisplayDB(const EarlyDecoding& decoding, DecodedState* shared)
    : m_decoding(decoding)
    , m_own(shared ? nullptr : std::make_unique<DecodedState>())
    , m_state(shared ? shared : m_own.get())
{
    // Only its own state gets the library's starting value; a shared one is left as its owner set
    // it up.
    if (m_own)
        m_own->display.byte6Low = decoding.firstByte6Low;
}

CEarlyDisplayDB::Route CEarlyDisplayDB::RouteOf(const EarlyDecoding& decoding, WORD id)
{
    using DB = CEarlyDisplayDB;
    using Row = EarlyDecoding::RouteRow;
    // What every library decodes alike; the rest is each library's own.
    static constexpr Row kCommonRows[] = {
        { MSG_MODULE_VERSION, &DB::OnModuleVersion, kModuleVersionBytes },
        { MSG_MODULE_STATUS, &DB::OnModuleStatus, kEarlyFrameBytes },
        { 0x3007, &DB::OnDisc, kEarlyFrameBytes },
        { 0x3028, &DB::OnSound, kEarlyFrameBytes },
        { 0x3029, &DB::OnClock, kEarlyFrameBytes },
        { 0x3102, &DB::OnBluetooth, kEarlyFrameBytes },
        { 0x3103, &DB::OnIpod, kEarlyFrameBytes },
        { 0x3104, &DB::OnUsb, kEarlyFrameBytes },
        { 0x3111, &DB::OnMedia, kEarlyFrameBytes },
        { 0x3480, &DB::OnMultiFrameText, kEarlyFrameBytes },
        { 0x3502, &DB::OnClimateClock, kEarlyFrameBytes },
        { 0x3531, &DB::OnOutsideTemp, kEarlyFrameBytes },
    };
    // The first match wins and the common rows come first, so a library's row cannot replace a
    // common one with the same id. An empty Route tells OnMessage that nobody decodes the id.
    for (std::span<const Row> rows : { std::span<const Row>(kCommonRows), decoding.routes }) {
        for (const Row& candidate : rows) {
            if (candidate.id == id)
                return { candidate.decoder, candidate.minimum };
        }
    }
    return {};
}

// Returns 1 in every case, also for unknown and short messages, so the result does not tell
// whether anything was decoded.
int CEarlyDisplayDB::OnMessage(WORD id, const BYTE* data, int length)
{
    const Route route = RouteOf(m_decoding, id);
    if (!route.decoder)
        return 1;
    // The decoders index their data without checking, so a route's minimum must cover the highest
    // byte its decoder reads.
    if (length < route.minimum || (length > 0 && !data)) {
        if (m_shortTraced.First(id))
            Trace("%s : Message 0x%04X of %d bytes is ignored: %d needed.\r\n", kTag, id, length, route.minimum);
        return 1;
    }
    (this->*route.decoder)(data, length);
    return 1;
}

void CEarlyDisplayDB::OnModuleVersion(const BYTE* data, int)
{
    ModuleState& module = m_state->module;
    module.infoByte = data[1];
    ReadModuleVersion(data, module.moduleName, module.versionText, kModuleTextLength);
    if (m_listener)
        m_listener->NotifyModuleVersion(&module);
}

void CEarlyDisplayDB::OnModuleStatus(const BYTE* data, int)
{
    ModuleState& module = m_state->module;
    // Sent in tenths: 123 becomes 12.3.
    module.voltage = data[0] / 10.0;
    const bool lit = data[5] != 0;
    // In the first form the level is stored even when byte 5 says unlit, and statusValue keeps its
    // old value. In the second the level is scaled, and it is 0 when unlit.
    if (m_decoding.illuminationAsItCame) {
        // Kept as it came; the main object bounds it.
        module.illumination = Flag(lit);
        module.illuminationLevel = IlluminationLevelOf(data);
    } else {
        module.statusValue = data[2];
        module.illumination = Flag(lit);
        module.illuminationLevel = lit ? ScaleIlluminationLevel(IlluminationLevelOf(data)) : 0;
    }
    if (m_listener)
        m_listener->NotifyModuleStatusInfo(&module);
}

void CEarlyDisplayDB::OnModuleKey(const BYTE* data, int)
{
    ModuleState& module = m_state->module;
    module.keyCode = data[1];
    module.keyState = data[2];
    if (m_listener)
        m_listener->NotifyKeyRecord(&module);
}

void CEarlyDisplayDB::OnModuleId(const BYTE* data, int length)
{
    const std::optional<ModuleIdFields> identity
        = ReadModuleIdentity({ data, static_cast<std::size_t>(length) }, m_decoding.tables);
    // An identity that cannot be read changes nothing and notifies nobody.
    if (!identity)
        return;
    ModuleState& module = m_state->module;
    module.makerIndex = identity->maker;
    // OnModuleVersion writes the same field, so where this switch is set the later of the two
    // messages decides it.
    if (m_decoding.identityMakerIsInfo)
        module.infoByte = identity->maker;
    module.unitNumber = identity->product;
    module.typeIndex = identity->moduleType;
    module.variantLetter = identity->variant;
    module.vehicleIndex = identity->vehicle;
    FormatTenths(module.versionText, kModuleTextLength, identity->version);
    if (m_decoding.secondVersion) // its route asks for the ninth byte
        FormatTenths(module.secondVersionText, kModuleTextLength, identity->secondVersion.value_or(0));
    if (m_listener)
        m_listener->NotifyModuleIdInfo(&module);
}

void CEarlyDisplayDB::OnSource(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    // Outlives this message: while it is nonzero, OnBluetooth blanks its two lines. The popup text
    // also draws on the disc number from OnDisc and on the first phone text, as they stand at this
    // moment.
    display.popupCode = data[3];
    GetPopupText(m_decoding.popups, m_decoding.discZeroUnnumbered, display.popupCode, display.discNumber,
        display.text.phoneTexts[0], display.popupLine1, display.popupLine2);
    display.byte6Low = data[6] & 0x0F;
    // High nibbles are masked but not shifted: 0x35 leaves 0x30 here and 5 in byte6Low.
    display.byte6High = data[6] & 0xF0;
    display.byte7Low = data[7] & 0x0F;
    // Runs after the common fields are set, so the library's own reading finds the popup and the
    // nibbles already in the display state.
    m_decoding.readSource(data, display);
    if (m_listener)
        m_listener->NotifyAudioNormalInfo(&display);
}

void CEarlyDisplayDB::OnDisc(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    display.discNumber = data[0] & m_decoding.discNumberMask;
    // The position in this table is the index in discFlags, so reordering the rows would change
    // what each flag means to the listener.
    static constexpr struct {
        int at;
        BYTE mask;
    } kDiscBits[kDiscFlagCount] = { { 2, 0x01 }, { 2, 0x04 }, { 2, 0x10 }, { 2, 0x40 }, { 3, 0x01 }, { 3, 0x04 } };
    for (int i = 0; i < kDiscFlagCount; ++i)
        display.discFlags[i] = Flag(data[kDiscBits[i].at] & kDiscBits[i].mask);
    if (m_listener)
        m_listener->NotifyAudioDiscInfo(&display);
}

void CEarlyDisplayDB::OnSound(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    // Whole steps of four: 43 gives 10.
    display.volume = data[0] / 4;
    // These bytes are centred on 10, so 7 gives -3. The third byte counts the other way, and there
    // 7 gives 3.
    display.soundValue1 = data[1] - 10;
    display.soundValue2 = 10 - data[2];
    display.soundValue3 = data[3] - 10;
    display.soundValue4 = data[4] - 10;
    display.soundValue5 = data[5] - 10;
    display.soundByte6High = data[6] & 0xF0;
    // The nibble must equal 1; a 3 has the low bit set but does not count.
    display.soundFlag1 = Flag((data[6] & 0x0F) == 1);
    display.soundFlag2 = Flag((data[7] & 0x0F) == 1);
    if (m_listener)
        m_listener->NotifyAudioSetupValueInfo(&display);
}

void CEarlyDisplayDB::OnClock(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    m_decoding.readClock(data, display);
    if (m_listener)
        m_listener->NotifyAudioClockSettingInfo(&display);
}

void CEarlyDisplayDB::OnBluetoothNibbles(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    display.btHigh = data[0] >> 4;
    display.btLow = data[0] & 0x0F;
    if (m_listener)
        m_listener->NotifyAudioBTInfo(&display);
}

// The order of the tests is the priority when several bits are set: 0xC0 in byte 7 gives 4, not 5.
// With no bit set the code is -1, and the listener hears that too, on every message.
void CEarlyDisplayDB::OnKey051(const BYTE* data, int)
{
    ModuleState& module = m_state->module;
    if (data[7] & 0x40)
        module.keyCode = 4;
    else if (data[7] & 0x80)
        module.keyCode = 5;
    else if (data[5] & 0x01)
        module.keyCode = 0;
    else if (data[5] & 0x10)
        module.keyCode = 1;
    else
        module.keyCode = -1;
    module.keyState = 2;
    if (m_listener)
        m_listener->NotifyKeyRecord(&module);
}

void CEarlyDisplayDB::OnKey06B(const BYTE* data, int)
{
    // Searched from the top, and the first set bit wins. Code 7 has two rows, which differ in the
    // state they report: 2 or 3.
    static constexpr struct {
        int at;
        BYTE mask;
        int code;
        int state;
    } kKeys[] = { { 0, 0x01, 4, 2 }, { 0, 0x10, 5, 2 }, { 1, 0x01, 0, 2 }, { 1, 0x10, 1, 2 }, { 2, 0x01, 2, 2 },
        { 2, 0x10, 3, 2 }, { 3, 0x01, 8, 2 }, { 3, 0x10, 7, 2 }, { 3, 0x20, 7, 3 }, { 4, 0x01, 6, 2 } };
    int code = -1;
    int state = 2;
    for (const auto& key : kKeys) {
        if (data[key.at] & key.mask) {
            code = key.code;
            state = key.state;
            break;
        }
    }
    ModuleState& module = m_state->module;
    module.keyCode = code;
    module.keyState = state;
    int& last = m_state->display.lastKey06B;
    // A held key repeats its message, so only a new code is reported. The -1 of a release is
    // remembered but not reported, which lets the same key count again: after -1, the codes 4, 4,
    // -1, 4 notify twice.
    const bool changed = code != last && code != -1;
    last = code;
    if (changed && m_listener)
        m_listener->NotifyKeyRecord(&module);
}

void CEarlyDisplayDB::OnBluetooth(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    display.btFlag = data[1] & m_decoding.btFlagMask;
    // Cleared first because the branches below do not all set both values, and old ones would
    // otherwise remain.
    display.phoneFlag = 0;
    display.btMenuId = 0;
    // A popup on display takes precedence, and both lines go blank. Without one, byte 0 chooses: 0
    // shows the phone state, any other value is a menu code.
    if (display.popupCode != 0) {
        std::fill(std::begin(display.btLine1), std::end(display.btLine1), u'\0');
        std::fill(std::begin(display.btLine2), std::end(display.btLine2), u'\0');
    } else if (data[0] == 0) {
        const BYTE code = data[2];
        // The key must have the form the library's phoneStates table uses. For code 0x27 it is
        // 0x20 from the high nibble, or else PhoneKey(2, 1), as 7 / 4 is 1.
        const int key = m_decoding.phoneKeyIsHighNibble ? code & 0xF0 : PhoneKey((code & 0x30) >> 4, (code & 0x0F) / 4);
        DecodePhoneState(m_decoding.phoneStates, key, display.text.phoneTexts[0], display.btLine1, display.btLine2,
            display.phoneFlag);
    } else {
        GetBtMenuText(data[0], display.btLine1, display.btLine2, display.btMenuId);
    }
    if (m_listener)
        m_listener->NotifyAudioBTInfo(&display);
}

// Common to OnIpod, OnUsb and OnMedia. The library's format receives bytes 1 and 2 in this order,
// so it must take two integers.
void CEarlyDisplayDB::DecodePlay(const BYTE* data, char16_t* time, int& mode)
{
    platform::FormatTextTo(time, kShortTextLength, m_decoding.playTimeFormat, data[1], data[2]);
    mode = data[4] & 0x0F;
}

void CEarlyDisplayDB::OnIpod(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    DecodePlay(data, display.ipodTime, display.ipodMode);
    display.text.ipodNumber = data[7];
    display.ipodByte5 = data[5] & m_decoding.ipodByte5Mask;
    if (m_listener)
        m_listener->NotifyAudioIPODPlayInfo(&display);
}

void CEarlyDisplayDB::OnUsb(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    DecodePlay(data, display.usbTime, display.usbMode);
    display.text.usbNumber = data[7];
    display.usbByte5 = data[5] & m_decoding.usbByte5Mask;
    if (m_listener)
        m_listener->NotifyAudioUSBPlayInfo(&display);
}

void CEarlyDisplayDB::OnMedia(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    DecodePlay(data, display.mediaTime, display.mediaMode);
    display.text.mediaNumber = data[7];
    // Libraries without this flag leave the field as it was.
    if (m_decoding.mediaFlag)
        display.mediaFlag = Flag((data[5] & 0x01) == 0x01);
    if (m_listener)
        m_listener->NotifyAudioMediaPlayInfo(&display);
}

void CEarlyDisplayDB::DecodeRadioFlags(const BYTE* data)
{
    DisplayState& display = m_state->display;
    display.radioPreset = data[0] >> 4;
    // B and C each need bit 0x08 and one bit more, so neither is set without A: 0x08 sets A alone,
    // 0x0A sets A and B, and 0x09 sets A and, where the library has it, C.
    display.radioFlagA = Flag((data[2] & 0x08) == 0x08);
    display.radioFlagB = Flag((data[2] & 0x0A) == 0x0A);
    if (m_decoding.radioFlagC)
        display.radioFlagC = Flag((data[2] & 0x09) == 0x09);
}

void CEarlyDisplayDB::OnRadio(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    DecodeRadioFlags(data);
    display.radioBand = data[0] & 0x0F;
    display.radioByte3 = data[3];
    // Byte 2 serves twice, for the flags above and for the frequency. The band must be stored
    // before this call, which reads it from the display state.
    FormatFrequencyK7Early(display.radioBand, data[1], data[2], display.frequencyText);
    if (m_listener)
        m_listener->NotifyAudioRadioInfo(&display);
}

// Band and frequency text stay as the last message that carried them left them. Of byte 3 only the
// lowest bit is kept, where OnRadio keeps all of it.
void CEarlyDisplayDB::OnRadioPreset(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    DecodeRadioFlags(data);
    display.radioByte3 = data[3] & 0x01;
    if (m_listener)
        m_listener->NotifyAudioRadioInfo(&display);
}

void CEarlyDisplayDB::OnRadioBand(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    display.radioBand = data[0] & 0x0F;
    // The preset is in the low nibble of byte 1 here, not in the high nibble of byte 0 as in
    // DecodeRadioFlags. The radio flags are left alone.
    display.radioPreset = data[1] & 0x0F;
    FormatFrequency(display.radioBand, data[7], display.frequencyText);
    if (m_listener)
        m_listener->NotifyAudioRadioInfo(&display);
}

void CEarlyDisplayDB::OnSetPoints(const BYTE* data, int)
{
    ClimateState& climate = m_state->climate;
    DecodeSetPoints(data, climate.leftSetTemp, climate.rightSetTemp);
    // Byte 0 is the left Celsius value, so the flag says that it was absent. Libraries without the
    // flag get 0 each time.
    climate.tempFlag = m_decoding.setPointsFlag ? Flag(data[0] == kNoValue) : 0;
    if (m_listener)
        m_listener->NotifyAHUSetTempInfo(&climate);
}

void CEarlyDisplayDB::OnClimateStatus(const BYTE* data, int)
{
    ClimateState& climate = m_state->climate;
    const bool withMode = m_decoding.climateMode;
    climate.status0Low = data[0] & 0x0F;
    climate.status1Bit2 = data[1] & 0x04;
    climate.status2Low = data[2] & 0x0F;
    climate.status3High = data[3] & 0xF0;
    // With the mode, bit 0 alone decides; without it, the whole low nibble must be 0x0D. A nibble
    // of 5 sets the flag in the first case only.
    climate.status3Bit0 = withMode ? Flag(data[3] & 0x01) : Flag((data[3] & 0x0F) == 0x0D);
    // 2 to 9 become speeds 1 to 8; every other byte counts as 0.
    climate.fanSpeed = data[7] >= 2 && data[7] <= 9 ? data[7] - 1 : 0;
    climate.status1Bit0 = Flag(data[1] & 0x01);
    if (withMode)
        climate.status5Bits = data[5] & 0x30;
    if (!m_listener)
        return;
    m_listener->NotifyAHUStatusInfo(&climate);
    constexpr int kShowModeByte = 0x30;
    // Bit 0x10 of byte 1 asks for the display. Libraries with a mode also need byte 0 to hold a
    // value and the last OnClimateMode to have left 0x30, so that message has to arrive first. The
    // request follows the status notice, so the listener has the new values by then.
    const bool show = (data[1] & 0x10) && (!withMode || (data[0] != kNoValue && climate.modeByte == kShowModeByte));
    if (show)
        m_listener->NotifyAHUShowRequest();
}

void CEarlyDisplayDB::OnClimateMode(const BYTE* data, int)
{
    ClimateState& climate = m_state->climate;
    climate.modeByte = data[1];
    if (m_listener)
        m_listener->NotifyAHUModeInfo(&climate);
}

void CEarlyDisplayDB::OnMultiFrameText(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    // The first callback resets the text counts, the second parses a record into the same text
    // state and notifies.
    AssembleMultiFrame(
        m_frames, data,
        [&] {
            display.text.displayTextCount = 0;
            display.text.phoneTextCount = 0;
        },
        [&](const BYTE* record, int length) {
            m_decoding.parseText(record, length, display.text);
            if (m_listener)
                m_listener->NotifyAudioStringData(&display);
            // Kept is answered only when nobody listens and the library keeps unheard text; the
            // record has been parsed in either case.
            return m_listener || !m_decoding.keepsUnheardText ? EMultiFrameRecord::Taken : EMultiFrameRecord::Kept;
        });
}

void CEarlyDisplayDB::OnClimateClock(const BYTE* data, int)
{
    ClimateState& climate = m_state->climate;
    // Each nibble is one digit: 0x12 0x34 reads 12:34. A nibble above 9 would print as two
    // characters.
    platform::FormatTextTo(climate.clockText, kClimateClockLength, u"%d%d:%d%d", data[0] >> 4, data[0] & 0x0F,
        data[1] >> 4, data[1] & 0x0F);
    if (m_listener)
        m_listener->NotifyAHUCurrentTime(&climate);
}

void CEarlyDisplayDB::OnOutsideTemp(const BYTE* data, int)
{
    ClimateState& climate = m_state->climate;
    m_decoding.readOutsideTemp(data, climate);
    if (m_listener)
        m_listener->NotifyAHUExternaltempInfo(&climate);
}

// Stores nothing, so without a listener the event is lost. The low nibble goes first, the high one
// second.
void CEarlyDisplayDB::OnKeyEvent(const BYTE* data, int)
{
    if (m_listener)
        m_listener->NotifyKeyEvent(data[7] & 0x0F, data[7] >> 4);
}

}
