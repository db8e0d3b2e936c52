// The SM display database: dispatch, module messages and CAN frames.
#include "KAZNOSM2K10/Main/SM2K10DisplayDB.h"

#include "CECommonFiles/Decode/MultiFrameAssembly.h"
#include "CECommonFiles/Serial/ModuleMessages.h"
#include "CECommonFiles/Util/LittleEndian.h"
#include "KAZNOSM2K10/Main/SM2K10Serial.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <cstring>
#include <mutex>
#include <string_view>

namespace {

constexpr const char* kTag = kSmDisplayTag;

// The message ids here are 0x3000 plus the CAN id: frame 0x121 arrives as 0x3121.
constexpr WORD kCan121 = 0x3121;
constexpr WORD kCan558 = 0x3558;
constexpr WORD kCan58F = 0x358F;
constexpr WORD kCan5B8 = 0x35B8;
constexpr WORD kCan63D = 0x363D;

// The last byte each handler reads, plus one.
constexpr int kCanBytes = 8;
constexpr int kVersionBytes = 2; // the name runs to a zero or the end
constexpr int kStatusBytes = 8;
constexpr int kIdBytes = kModuleIdentityBytes + 1; // and the second version

constexpr int kNameCharacters = 16;

// Also serves as the list of handled ids: -1 makes OnMessage drop the message. A new id needs a
// case here as well as in the dispatch switch.
int MinimumOf(WORD id)
{
    switch (id) {
    case MSG_MODULE_VERSION:
        return kVersionBytes;
    case MSG_MODULE_STATUS:
        return kStatusBytes;
    case MSG_MODULE_ID:
        return kIdBytes;
    case kCan121:
    case kCan558:
    case kCan58F:
    case kCan5B8:
    case kCan63D:
        return kCanBytes;
    default:
        return -1;
    }
}

}

template <class Profile>
CSM2K10DisplayDB<Profile>::CSM2K10DisplayDB()
    : m_text(Records().displayText, Records().displayText2, Records().displayText3)
{
    // Another object's thread may be filling the records right now.
    Library& library = Records();
    std::lock_guard lock(library.delivery);
    // Assigned in place, so the addresses do not change and a pointer handed out earlier now reads
    // the cleared values.
    library.moduleVersion = sm::ModuleVersionInfo {};
    library.moduleStatus = sm::ModuleStatusInfo {};
    library.displayText = typename Profile::DisplayTextInfo {};
    library.displayText2 = sm::DisplayText2Info {};
    library.displayText3 = sm::DisplayText3Info {};
}

// Checks the length once for all handlers, which then index data without tests of their own. It
// returns 1 in every case, also for unknown or short messages. No lock is taken here, so the
// constructor's reset is kept apart from these writes only if the caller holds library.delivery.
template <class Profile>
int CSM2K10DisplayDB<Profile>::OnMessage(WORD id, const BYTE* data, int length)
{
    const int minimum = MinimumOf(id);
    if (minimum < 0)
        return 1;
    if (length < minimum || !data) {
        if (m_shortTraced.First(id))
            Trace("%s : Message 0x%04X of %d bytes is ignored: %d needed.\r\n", kTag, id, length, minimum);
        return 1;
    }
    // Loaded once, so the null test and the call below use the same pointer.
    Listener* listener = m_listener.load();
    switch (id) {
    case MSG_MODULE_VERSION:
        OnModuleVersion(data, length);
        break;
    case MSG_MODULE_STATUS:
        OnModuleStatus(data);
        break;
    case MSG_MODULE_ID:
        OnModuleId(data, length);
        break;
    case kCan121:
        OnDisplayFrame(data);
        break;
    case kCan558:
        OnCan558(data);
        break;
    case kCan58F:
        OnCan58F(data);
        break;
    case kCan5B8:
        OnCan5B8(data);
        break;
    case kCan63D:
        // Low nibble first, then the high one: 0x35 is reported as (5, 3).
        if (listener)
            listener->OnKeyEvent(data[7] & 0x0F, data[7] >> 4);
        break;
    default:
        break;
    }
    return 1;
}

// Byte 0 is the version, byte 1 the info byte and the name follows. A message of exactly two bytes
// is valid and gives an empty name.
template <class Profile>
void CSM2K10DisplayDB<Profile>::OnModuleVersion(const BYTE* data, int length)
{
    sm::ModuleVersionInfo& record = Records().moduleVersion;
    const char* name = reinterpret_cast<const char*>(data + kVersionBytes);
    const std::size_t room = static_cast<std::size_t>(length - kVersionBytes);
    // The name needs no terminating zero: strnlen stops at the end of the message.
    const std::u16string converted = platform::Cp949ToUtf16(std::string_view(name, strnlen(name, room)));
    // Cut after the conversion, so the limit counts UTF-16 units and cannot split a two-byte code
    // page 949 character. Twenty bytes of Korean text become 10 units and are kept whole.
    platform::CopyText(&record.ModuleName, std::u16string_view(converted).substr(0, kNameCharacters));
    platform::CopyText(&record.ModuleVersionText, TenthsText(data[0]));
    record.ModuleInfoByte = data[1];
    if (Listener* listener = m_listener.load())
        listener->OnModuleVersion(&record);
}

template <class Profile>
void CSM2K10DisplayDB<Profile>::OnModuleId(const BYTE* data, int length)
{
    const std::optional<ModuleIdFields> identity
        = ReadModuleIdentity({ data, static_cast<std::size_t>(length) }, sm::kTables);
    // An identity that cannot be read leaves the record as it was and the listener uncalled.
    if (!identity)
        return;
    sm::ModuleIdInfo& record = Records().moduleId;
    record.MakerIndex = identity->maker;
    record.ProductNumber = identity->product;
    record.ModuleTypeIndex = identity->moduleType;
    record.Variant = identity->variant;
    record.VehicleIndex = identity->vehicle;
    platform::CopyText(&record.VersionText, TenthsText(identity->version));
    platform::CopyText(&record.SubVersionText, TenthsText(identity->secondVersion.value_or(0)));
    if (Listener* listener = m_listener.load())
        listener->OnModuleIdInfo(&record);
}

// Rewrites the status fields from every message but calls the listener only when at least one of
// the five differs from the record.
template <class Profile>
void CSM2K10DisplayDB<Profile>::OnModuleStatus(const BYTE* data)
{
    sm::ModuleStatusInfo& record = Records().moduleStatus;
    // The module's own arithmetic, which differs from byte / 10.0 in the
    // last bit for some bytes.
    const double voltage = (data[0] / 10) + (data[0] % 10) * 0.1;
    const std::int32_t on = data[5] != 0 ? 1 : 0;
    // Low byte first: 0x2C 0x01 gives 300.
    const std::int32_t level = ReadLittleEndian<WORD>(data + 6);
    bool changed = false;
    // Takes both values by copy, because a reference to a packed field could be misaligned.
    // `changed` is only ever set here, so one differing field is enough whatever the later ones
    // hold.
    const auto update = [&changed](auto current, auto value) {
        if (current != value)
            changed = true;
        return value;
    };
    record.Byte1 = update(static_cast<std::int32_t>(record.Byte1), static_cast<std::int32_t>(data[1]));
    // Exact comparison of doubles works here because the same byte always goes through the same
    // arithmetic.
    record.Voltage = update(static_cast<double>(record.Voltage), voltage);
    record.Byte4 = update(static_cast<std::int32_t>(record.Byte4), static_cast<std::int32_t>(data[4]));
    record.IlluminationOn = update(static_cast<std::int32_t>(record.IlluminationOn), on);
    record.IlluminationLevel = update(static_cast<std::int32_t>(record.IlluminationLevel), level);
    Listener* listener = m_listener.load();
    if (!changed || !listener)
        return;
    // Done after the comparison, so the listener sees level 0 while the illumination is off,
    // whatever bytes 6 and 7 held.
    if (on == 0)
        record.IlluminationLevel = 0;
    listener->OnModuleStatusInfo(&record);
}

template <class Profile>
void CSM2K10DisplayDB<Profile>::OnDisplayFrame(const BYTE* data)
{
    // This pair is a complete command, so it is taken out before the assembler and leaves a text
    // in progress in m_frames alone, with or without a listener.
    if (data[0] == 0x03 && data[1] == 0x31) {
        if (Listener* listener = m_listener.load())
            listener->OnDisplayCommand();
        return;
    }
    AssembleMultiFrame(
        m_frames, data, [] {},
        [this](const BYTE* message, int length) {
            // Parsing comes first and does not depend on a listener; Report then only announces
            // the record that the parser names. The message counts as taken even when that is
            // None.
            Report(ParseDisplayMessage(message, length));
            return EMultiFrameRecord::Taken;
        });
}

template <class Profile>
void CSM2K10DisplayDB<Profile>::Report(ESmDisplayRecord record)
{
    Listener* listener = m_listener.load();
    if (!listener)
        return;
    switch (record) {
    case ESmDisplayRecord::Text:
        listener->OnDisplayText(&Records().displayText);
        break;
    case ESmDisplayRecord::Text2:
        listener->OnDisplayText2(&Records().displayText2);
        break;
    case ESmDisplayRecord::Text3:
        listener->OnDisplayText3(&Records().displayText3);
        break;
    case ESmDisplayRecord::None:
        break;
    }
}

// Flag558 shares the status record with OnModuleStatus, which does not write it. The flag is 0
// only when byte 2 is 0xFF.
template <class Profile>
void CSM2K10DisplayDB<Profile>::OnCan558(const BYTE* data)
{
    sm::ModuleStatusInfo& record = Records().moduleStatus;
    const int state = data[0] & 1;
    const std::int32_t flag = data[2] != 0xFF ? 1 : 0;
    // Compared before the two assignments below overwrite the old values. They run even without a
    // listener, so a change in that time is not reported later.
    const bool changed = state != m_state558 || flag != record.Flag558;
    m_state558 = state;
    record.Flag558 = flag;
    if (!changed)
        return;
    if (Listener* listener = m_listener.load())
        listener->OnCan558(state, &record);
}

template <class Profile>
void CSM2K10DisplayDB<Profile>::OnCan5B8(const BYTE* data)
{
    // Kept for OnCan58F, which reports it as its second value in case 1. Data byte 0x10 sets this
    // bit without calling the listener; 0x11 does both.
    m_bit4Of5B8 = data[0] >> 4 & 1;
    m_bit0Of5B8 = data[0] & 1;
    // There is no change test: each frame with bit 0 set calls the listener again.
    if (m_bit0Of5B8 == 1) {
        if (Listener* listener = m_listener.load())
            listener->OnCan5B8();
    }
}

template <class Profile>
void CSM2K10DisplayDB<Profile>::OnCan58F(const BYTE* data)
{
    Listener* listener = m_listener.load();
    if (data[0] == 0x80) {
        int first = 0;
        int second = 0;
        // Maps byte 1 to a pair: 0 gives (0, 0), 1 gives (1, the stored bit 4 of 0x5B8), 2 gives
        // (0, 1). Other values leave the state alone.
        switch (data[1]) {
        case 0:
            break;
        case 1:
            first = 1;
            second = m_bit4Of5B8;
            break;
        case 2:
            second = 1;
            break;
        default:
            return;
        }
        // A repeated pair is silent, yet a repeated 0x80 0x01 is reported again if the 0x5B8 bit
        // changed in between.
        if (first == m_first58F && second == m_second58F)
            return;
        m_first58F = first;
        m_second58F = second;
        if (listener)
            listener->OnCan58F(first, second & 0xFF);
    } else if (data[0] == 0x89) {
        if (data[1] > 1)
            return;
        // Inverted: byte 1 of 0 gives flag 1. The bytes 0x89 0x00 0x25 are reported as (1, 5).
        m_flag89 = data[1] == 0 ? 1 : 0;
        m_value89 = data[2] & 0x0F;
        // Values 9 to 15 are stored but not reported. Unlike the 0x80 branch, repeats are passed
        // on.
        if (listener && m_value89 <= 8)
            listener->OnCan58F2(m_flag89, m_value89);
    }
}

template class CSM2K10DisplayDB<VELKA_BRIDGE_PROFILE>;
