#include "KAZNOK7/Main/Early/EarlyDisplayDB.h"

#include "CECommonFiles/Decode/FormatFrequency.h"
#include "CECommonFiles/Decode/MultiFrameAssembly.h"
#include "CECommonFiles/Serial/ModuleMessages.h"
#include "KAZNOK7/Main/Early/ClimateDecode.h"
#include "KAZNOK7/Main/Early/EarlyPopup.h"
#include "KAZNOK7/Main/Early/EarlySerial.h"
#include "KAZNOYFS/Main/YFSTextParse.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace early {

namespace {

constexpr const char* kTag = "K7DisplayDB";
constexpr int kCanFrameBytes = 8;
constexpr int kKeyBytes = 3;
constexpr int kIdentityBytes = kModuleIdentityBytes;
constexpr int kYFSIdentityBytes = kModuleIdentityBytes + 1; // and the second version
constexpr BYTE kNoValue = 0xFF;

int Flag(bool value) { return value ? 1 : 0; }

enum : unsigned { kHG = 1, kK7 = 2, kYFS = 4, kK7s = kK7 | kYFS, kAll = kHG | kK7 | kYFS };

unsigned Bit(ELibrary library)
{
    switch (library) {
    case ELibrary::HGGRD:
        return kHG;
    case ELibrary::K7:
        return kK7;
    case ELibrary::YFS:
        return kYFS;
    }
    return 0;
}

// 0x70..0x75 are kept as 0x80..0x85.
int SourceMode(BYTE raw) { return raw >= 0x70 && raw <= 0x75 ? raw + 0x10 : raw; }

int NibbleOneToFive(int value) { return value >= 1 && value <= 5 ? value : 0; }

}

CEarlyDisplayDB::CEarlyDisplayDB(ELibrary library, DecodedState* shared)
    : m_library(library)
    , m_own(shared ? nullptr : std::make_unique<DecodedState>())
    , m_state(shared ? shared : m_own.get())
{
    if (m_own && library == ELibrary::YFS)
        m_own->display.byte6Low = 1;
}

CEarlyDisplayDB::Route CEarlyDisplayDB::RouteOf(ELibrary library, WORD id)
{
    using DB = CEarlyDisplayDB;
    struct Row {
        WORD id;
        unsigned libraries;
        Decoder decoder;
        int minimum;
    };
    static constexpr Row kRows[] = {
        { MSG_MODULE_VERSION, kAll, &DB::OnModuleVersion, kModuleVersionBytes },
        { MSG_MODULE_STATUS, kAll, &DB::OnModuleStatus, kCanFrameBytes },
        { MSG_MODULE_KEY, kHG, &DB::OnIgnored, 0 },
        { MSG_MODULE_KEY, kK7s, &DB::OnModuleKey, kKeyBytes },
        { MSG_MODULE_ID, kHG | kK7, &DB::OnModuleId, kIdentityBytes },
        { MSG_MODULE_ID, kYFS, &DB::OnModuleId, kYFSIdentityBytes },
        { 0x3006, kK7s, &DB::OnSource, kCanFrameBytes },
        { 0x310A, kHG, &DB::OnSource, kCanFrameBytes },
        { 0x3007, kAll, &DB::OnDisc, kCanFrameBytes },
        { 0x3028, kAll, &DB::OnSound, kCanFrameBytes },
        { 0x3029, kAll, &DB::OnClock, kCanFrameBytes },
        { 0x302B, kHG, &DB::OnBluetoothNibbles, kCanFrameBytes },
        { 0x3051, kHG, &DB::OnKey051, kCanFrameBytes },
        { 0x306B, kHG, &DB::OnKey06B, kCanFrameBytes },
        { 0x3102, kAll, &DB::OnBluetooth, kCanFrameBytes },
        { 0x3103, kAll, &DB::OnIpod, kCanFrameBytes },
        { 0x3104, kAll, &DB::OnUsb, kCanFrameBytes },
        { 0x3107, kAll, &DB::OnRadio, kCanFrameBytes },
        { 0x3111, kAll, &DB::OnMedia, kCanFrameBytes },
        { 0x3114, kHG, &DB::OnRadioBand, kCanFrameBytes },
        { 0x3131, kHG | kK7, &DB::OnSetPoints, kCanFrameBytes },
        { 0x3132, kHG | kK7, &DB::OnClimateStatus, kCanFrameBytes },
        { 0x316A, kHG, &DB::OnClimateMode, kCanFrameBytes },
        { 0x3480, kAll, &DB::OnMultiFrameText, kCanFrameBytes },
        { 0x3502, kAll, &DB::OnClimateClock, kCanFrameBytes },
        { 0x3531, kAll, &DB::OnOutsideTemp, kCanFrameBytes },
        { 0x363D, kHG, &DB::OnKeyEvent, kCanFrameBytes },
    };
    static_assert(std::size(kRows) <= 64, "one bit a row for the short-message trace");
    const unsigned bit = Bit(library);
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const Row& row = kRows[i];
        if (row.id == id && (row.libraries & bit))
            return { row.decoder, row.minimum, static_cast<int>(i) };
    }
    return {};
}

int CEarlyDisplayDB::OnMessage(WORD id, const BYTE* data, int length)
{
    const Route route = RouteOf(m_library, id);
    if (!route.decoder)
        return 1;
    if (length < route.minimum || (length > 0 && !data)) {
        // Once an id: a module of another layout would flood the trace at
        // the line's rate.
        const std::uint64_t once = std::uint64_t { 1 } << route.row;
        if (!(m_tracedShort & once))
            Trace("%s : Message 0x%04X of %d bytes is ignored: %d needed.\r\n", kTag, id, length, route.minimum);
        m_tracedShort |= once;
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
    module.voltage = data[0] / 10.0;
    const bool lit = data[5] != 0;
    if (m_library == ELibrary::YFS) {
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
    const std::optional<ModuleIdFields> identity = ReadModuleIdentity(
        { data, static_cast<std::size_t>(length) }, m_library == ELibrary::HGGRD ? kProfileHGGRD : kProfileK7);
    if (!identity)
        return;
    ModuleState& module = m_state->module;
    module.makerIndex = identity->maker;
    if (m_library != ELibrary::YFS)
        module.infoByte = identity->maker;
    module.unitNumber = identity->product;
    module.typeIndex = identity->moduleType;
    module.variantLetter = identity->variant;
    module.vehicleIndex = identity->vehicle;
    FormatTenths(module.versionText, kModuleTextLength, identity->version);
    if (m_library == ELibrary::YFS) // its route asks for the ninth byte
        FormatTenths(module.secondVersionText, kModuleTextLength, identity->secondVersion.value_or(0));
    if (m_listener)
        m_listener->NotifyModuleIdInfo(&module);
}

void CEarlyDisplayDB::OnSource(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    display.popupCode = data[3];
    GetPopupText(m_library, display.popupCode, display.discNumber, display.text.phoneTexts[0], display.popupLine1,
        display.popupLine2);
    display.byte6Low = data[6] & 0x0F;
    display.byte6High = data[6] & 0xF0;
    display.byte7Low = data[7] & 0x0F;
    if (m_library == ELibrary::YFS) {
        display.sourceMode = data[0];
        display.sourceFlag10 = Flag(data[2] == 0x10);
        display.sourceBit6 = Flag(data[5] & 0x40);
    } else {
        display.sourceMode = SourceMode(data[0]);
        const BYTE flags = data[m_library == ELibrary::HGGRD ? 1 : 2];
        display.sourceFlag10 = Flag(flags == 0x10);
        display.sourceFlag44 = Flag(flags == 0x44);
        display.sourceFlag60 = Flag(flags == 0x60);
        display.reserved = 0;
        if (m_library == ELibrary::HGGRD) {
            display.popupOption = Flag((data[2] & 0x04) == 0x04);
        } else {
            display.btHigh = NibbleOneToFive(data[7] >> 4);
            display.btLow = NibbleOneToFive(data[5] & 0x0F);
            display.sourceBit6 = Flag(data[5] & 0x40);
        }
    }
    if (m_listener)
        m_listener->NotifyAudioNormalInfo(&display);
}

void CEarlyDisplayDB::OnDisc(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    display.discNumber = m_library == ELibrary::YFS ? data[0] : data[0] & 0x0F;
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
    display.volume = data[0] / 4;
    display.soundValue1 = data[1] - 10;
    display.soundValue2 = 10 - data[2];
    display.soundValue3 = data[3] - 10;
    display.soundValue4 = data[4] - 10;
    display.soundValue5 = data[5] - 10;
    display.soundByte6High = data[6] & 0xF0;
    display.soundFlag1 = Flag((data[6] & 0x0F) == 1);
    display.soundFlag2 = Flag((data[7] & 0x0F) == 1);
    if (m_listener)
        m_listener->NotifyAudioSetupValueInfo(&display);
}

void CEarlyDisplayDB::OnClock(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    if (m_library == ELibrary::HGGRD) {
        const int value = (data[0] << 8) | data[1];
        display.clockHour = value >> 10;
        display.clockMinute = (value >> 4) & 0x3F;
    } else {
        display.clockFlag = data[0] >> 7;
        if (m_library == ELibrary::YFS) {
            const int hour = (data[0] & 0x7C) >> 2;
            const int minute = ((data[0] & 0x03) << 4) | (data[1] >> 4);
            platform::FormatTextTo(display.clockText, kShortTextLength, u"%02d%02d", hour, minute);
            display.clockMode = data[1] & 0x0F;
        }
    }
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
    const bool changed = code != last && code != -1;
    last = code;
    if (changed && m_listener)
        m_listener->NotifyKeyRecord(&module);
}

void CEarlyDisplayDB::OnBluetooth(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    display.btFlag = m_library == ELibrary::HGGRD ? data[1] & 0x01 : data[1] & 0x0F;
    display.phoneFlag = 0;
    display.btMenuId = 0;
    if (display.popupCode != 0) {
        std::fill(std::begin(display.btLine1), std::end(display.btLine1), u'\0');
        std::fill(std::begin(display.btLine2), std::end(display.btLine2), u'\0');
    } else if (data[0] == 0) {
        DecodePhoneState(
            m_library, data[2], display.text.phoneTexts[0], display.btLine1, display.btLine2, display.phoneFlag);
    } else {
        GetBtMenuText(data[0], display.btLine1, display.btLine2, display.btMenuId);
    }
    if (m_listener)
        m_listener->NotifyAudioBTInfo(&display);
}

void CEarlyDisplayDB::DecodePlay(const BYTE* data, char16_t* time, int& mode)
{
    const char16_t* format = m_library == ELibrary::HGGRD ? u"%02X:%02X" : u"%02X%02X";
    platform::FormatTextTo(time, kShortTextLength, format, data[1], data[2]);
    mode = data[4] & 0x0F;
}

void CEarlyDisplayDB::OnIpod(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    DecodePlay(data, display.ipodTime, display.ipodMode);
    display.text.ipodNumber = data[7];
    display.ipodByte5 = m_library == ELibrary::HGGRD ? data[5] & 0x10 : data[5];
    if (m_listener)
        m_listener->NotifyAudioIPODPlayInfo(&display);
}

void CEarlyDisplayDB::OnUsb(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    DecodePlay(data, display.usbTime, display.usbMode);
    display.text.usbNumber = data[7];
    display.usbByte5 = m_library == ELibrary::HGGRD ? data[5] & 0x01 : data[5];
    if (m_listener)
        m_listener->NotifyAudioUSBPlayInfo(&display);
}

void CEarlyDisplayDB::OnMedia(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    DecodePlay(data, display.mediaTime, display.mediaMode);
    display.text.mediaNumber = data[7];
    if (m_library == ELibrary::HGGRD)
        display.mediaFlag = Flag((data[5] & 0x01) == 0x01);
    if (m_listener)
        m_listener->NotifyAudioMediaPlayInfo(&display);
}

void CEarlyDisplayDB::OnRadio(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    display.radioPreset = data[0] >> 4;
    display.radioFlagA = Flag((data[2] & 0x08) == 0x08);
    display.radioFlagB = Flag((data[2] & 0x0A) == 0x0A);
    if (m_library != ELibrary::YFS)
        display.radioFlagC = Flag((data[2] & 0x09) == 0x09);
    if (m_library == ELibrary::HGGRD) {
        display.radioByte3 = data[3] & 0x01;
    } else {
        display.radioBand = data[0] & 0x0F;
        display.radioByte3 = data[3];
        FormatFrequencyK7Early(display.radioBand, data[1], data[2], display.frequencyText);
    }
    if (m_listener)
        m_listener->NotifyAudioRadioInfo(&display);
}

void CEarlyDisplayDB::OnRadioBand(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    display.radioBand = data[0] & 0x0F;
    display.radioPreset = data[1] & 0x0F;
    FormatFrequency(display.radioBand, data[7], display.frequencyText);
    if (m_listener)
        m_listener->NotifyAudioRadioInfo(&display);
}

void CEarlyDisplayDB::OnSetPoints(const BYTE* data, int)
{
    ClimateState& climate = m_state->climate;
    DecodeSetPoints(data, climate.leftSetTemp, climate.rightSetTemp);
    climate.tempFlag = m_library == ELibrary::K7 ? Flag(data[0] == kNoValue) : 0;
    if (m_listener)
        m_listener->NotifyAHUSetTempInfo(&climate);
}

void CEarlyDisplayDB::OnClimateStatus(const BYTE* data, int)
{
    ClimateState& climate = m_state->climate;
    const bool hg = m_library == ELibrary::HGGRD;
    climate.status0Low = data[0] & 0x0F;
    climate.status1Bit2 = data[1] & 0x04;
    climate.status2Low = data[2] & 0x0F;
    climate.status3High = data[3] & 0xF0;
    climate.status3Bit0 = hg ? Flag(data[3] & 0x01) : Flag((data[3] & 0x0F) == 0x0D);
    climate.fanSpeed = data[7] >= 2 && data[7] <= 9 ? data[7] - 1 : 0;
    climate.status1Bit0 = Flag(data[1] & 0x01);
    if (hg)
        climate.status5Bits = data[5] & 0x30;
    if (!m_listener)
        return;
    m_listener->NotifyAHUStatusInfo(&climate);
    constexpr int kShowModeByte = 0x30;
    const bool show = (data[1] & 0x10) && (!hg || (data[0] != kNoValue && climate.modeByte == kShowModeByte));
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

void CEarlyDisplayDB::ParseText(const BYTE* data, int length)
{
    TextState& text = m_state->display.text;
    switch (m_library) {
    case ELibrary::HGGRD:
        ParseHGGRDText(data, length, text);
        break;
    case ELibrary::K7:
        ParseK7Text(data, length, text);
        break;
    case ELibrary::YFS:
        ParseYFSText(data, length, text);
        break;
    }
}

void CEarlyDisplayDB::OnMultiFrameText(const BYTE* data, int)
{
    DisplayState& display = m_state->display;
    AssembleMultiFrame(
        m_frames, data,
        [&] {
            display.text.displayTextCount = 0;
            display.text.phoneTextCount = 0;
        },
        [&](const BYTE* record, int length) {
            ParseText(record, length);
            if (m_listener)
                m_listener->NotifyAudioStringData(&display);
            // KAZNOK7 and KAZNOYFS keep a text nobody heard for the next frame.
            return m_listener || m_library == ELibrary::HGGRD ? EMultiFrameRecord::Taken : EMultiFrameRecord::Kept;
        });
}

void CEarlyDisplayDB::OnClimateClock(const BYTE* data, int)
{
    ClimateState& climate = m_state->climate;
    platform::FormatTextTo(climate.clockText, kClimateClockLength, u"%d%d:%d%d", data[0] >> 4, data[0] & 0x0F,
        data[1] >> 4, data[1] & 0x0F);
    if (m_listener)
        m_listener->NotifyAHUCurrentTime(&climate);
}

void CEarlyDisplayDB::OnOutsideTemp(const BYTE* data, int)
{
    ClimateState& climate = m_state->climate;
    switch (m_library) {
    case ELibrary::HGGRD:
        climate.outsideTemp = DecodeHGGRDOutsideTemp(data[0]);
        climate.tempFlag = 0;
        break;
    case ELibrary::K7:
        DecodeK7OutsideTemp(data, climate.outsideTemp, climate.tempFlag);
        break;
    case ELibrary::YFS:
        climate.outsideTemp = DecodeOutsideTemp(data[0]);
        break;
    }
    if (m_listener)
        m_listener->NotifyAHUExternaltempInfo(&climate);
}

void CEarlyDisplayDB::OnKeyEvent(const BYTE* data, int)
{
    if (m_listener)
        m_listener->NotifyKeyEvent(data[7] & 0x0F, data[7] >> 4);
}

}
