// The K5 decoder: the module's messages into the records the host gets.
//
//   0x2000  version x10 | byte kept | name (zero-terminated, CP949)
//   0x2001  value x10 | b1 (0: first flag 1) | b2 | b3 | - | level? | level u16
//   0x2003  key bytes (K1: 3, K2: 5)
//   0x2004  second version x10              (layout B)
//   0x2009  maker | product | type u16 | variant | vehicle u16 | ver | ver2
//   0x200E  display code                    (kHasDisplayCode)
//   0x6000  a screen segment (K5ScreenAssembly.h)
//
// A message shorter than its handler reads is dropped with a trace and the
// records are kept. Records are overwritten in place by the next message of
// their kind; the listener gets pointers to them.
#pragma once

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "CECommonFiles/Serial/K7MessageReceiver.h"
#include "CECommonFiles/Serial/ModuleMessages.h"
#include "CECommonFiles/StringConvert/StrConv.h"
#include "CECommonFiles/Trace/PrintTrace.h"
#include "CECommonFiles/Trace/ShortMessageTrace.h"
#include "CECommonFiles/Util/LittleEndian.h"
#include "KAZNOK5/Main/K5DisplayListener.h"
#include "KAZNOK5/Main/K5Profile.h"
#include "KAZNOK5/Main/K5ScreenAssembly.h"
#include "platform/Text.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

namespace k5 {
// A count of tenths as text into a whole 16-character field (of a packed
// record: written bytewise).
inline void FormatTenths(void* field, BYTE tenths)
{
    // The text is built in a zeroed local and copied whole, so no characters of an earlier, longer
    // text stay behind in the field. The field must have room for kTextChars characters.
    WCHAR text[kTextChars] {};
    ::FormatTenths(text, kTextChars, tenths);
    std::memcpy(field, text, sizeof text);
}
}

// Each message goes from OnMessage to the handler for its id, which checks the length, fills its
// record and passes a pointer to it on to the listener. Only the listener pointer is atomic: the
// records have no lock of their own, and CLCTMain decodes under the library's delivery lock.
template <class Profile>
class CLCTDisplayDB : public IK7MessageReceiver {
public:
    using Listener = IK5DisplayListener<Profile>;
    using Version = typename Profile::Version;
    using Status = typename Profile::Status;
    using Key = typename Profile::Key;
    using Screen = typename Profile::Screen;
    using Assembly = CK5ScreenAssembly<typename Profile::Limits>;

    // The assembly is held by reference and must outlive the decoder. Decoders built without an
    // argument take the one LibraryScreenAssembly gives for their profile.
    explicit CLCTDisplayDB(Assembly& assembly = LibraryScreenAssembly<Profile>())
        : m_assembly(assembly)
    {
        SetStatusDefaults(m_status);
    }

    void SetListener(Listener* listener) { m_listener = listener; }
    // Forgets `departing` when it is the listener (a shared decoder keeps
    // another object's).
    void ClearListener(Listener* departing) { m_listener.compare_exchange_strong(departing, nullptr); }

    // The result is TRUE for an unknown id or a dropped message too, so it doesn't tell the caller
    // whether a record changed.
    int OnMessage(WORD id, const BYTE* data, int length) override
    {
        // With the length at 0, a null pointer fails every handler's length check before a byte is
        // read.
        if (!data)
            length = 0;
        switch (id) {
        case MSG_MODULE_VERSION:
            OnModuleVersionMsg(data, length);
            break;
        case MSG_MODULE_STATUS:
            OnModuleStatusMsg(data, length);
            break;
        case MSG_MODULE_KEY:
            OnModuleKeyMsg(data, length);
            break;
        case MSG_MODULE_SUBVERSION:
            if constexpr (Profile::kHasSubVersion)
                OnModuleSubversionMsg(data, length);
            break;
        case MSG_MODULE_ID:
            OnModuleIdMsg(data, length);
            break;
        case MSG_MODULE_DISPLAY_CODE:
            if constexpr (Profile::kHasDisplayCode) {
                if (Long(id, length, 1) && m_listener)
                    m_listener.load()->OnDisplayCode200E(data[0]);
            }
            break;
        case MSG_MODULE_SCREEN:
            // Long is not used here: the segment goes to Add with the length it came with, and the
            // listener hears of m_screen only when Add returns true.
            if (m_assembly.Add(data, length, m_screen))
                if (Listener* listener = m_listener.load())
                    listener->OnScreenData(&m_screen);
            break;
        default:
            break;
        }
        return TRUE;
    }

    // These are references to the live records, not copies: the next message of the kind changes
    // what the caller sees.
    const Screen& GetScreen() const { return m_screen; }
    const Status& GetStatus() const { return m_status; }
    const Version& GetVersion() const { return m_version; }
    const k5::ModuleIdInfo& GetIdInfo() const { return m_id; }
    const Key& GetKey() const { return m_key; }

private:
    static constexpr int kKeyBytes = Profile::kLayoutA ? 3 : 5;
    // Records with a level need 8 bytes because the level word lies in bytes 6 and 7; the others
    // read no further than byte 3.
    static constexpr int kStatusBytes = requires(Status s) { s.LevelPresent; }
    || requires(Status s) { s.RawLevel; }
    ? 8 : 4;

    // FirstFlag starts at 1, so a first status message with a nonzero byte 1 already counts as a
    // change. FourthFlag starts at -1, which differs from the 0 or 1 a message gives.
    static void SetStatusDefaults(Status& status)
    {
        status = Status {};
        status.FirstFlag = 1;
        if constexpr (requires { status.Reserved; })
            status.Reserved = 0xFF;
        if constexpr (requires { status.RawLevel; }) {
            status.FourthFlag = -1;
            status.RawLevel = -1;
        }
    }

    // Handlers call this before they read any byte, so a 7-byte status for an 8-byte record leaves
    // the old record and tells the listener nothing.
    bool Long(WORD id, int length, int needed)
    {
        if (length >= needed)
            return true;
        if (m_shortTraced.First(id))
            PrintTrace<kPrintTraceBufferK5>(
                u"%s : Message 0x%04X of %d bytes is ignored: %d needed.\r\n", u"SB_LCT_DB", id, length, needed);
        return false;
    }

    template <class Record>
    void Notify(int (Listener::*slot)(const Record*), const Record& record)
    {
        // The pointer is loaded once, so the test and the call use the same listener even if
        // ClearListener runs between them. The load doesn't keep the object alive; CLCTMain clears
        // itself under the delivery lock before it stops.
        if (Listener* listener = m_listener.load())
            (listener->*slot)(&record);
    }

    void OnModuleVersionMsg(const BYTE* data, int length)
    {
        // Two bytes are enough: a message of exactly that length gives an empty name.
        if (!Long(MSG_MODULE_VERSION, length, 2))
            return;
        // The name ends at its zero or at the end of the message.
        const auto* name = reinterpret_cast<const char*>(data + 2);
        // The bounded copy supplies the terminating zero that the message may lack.
        const std::string text(name, strnlen(name, static_cast<std::size_t>(length - 2)));
        CStrConvA2W wide(text.c_str());
        WCHAR field[k5::kTextChars] {};
        const LPCWSTR converted = wide.GetString();
        // At most kTextChars - 1 characters are taken, so a longer name is cut and the field still
        // ends in a zero.
        for (int i = 0; i < k5::kTextChars - 1 && converted[i]; ++i)
            field[i] = converted[i];
        std::memcpy(m_version.ModuleName, field, sizeof field);
        k5::FormatTenths(m_version.Version, data[0]);
        m_version.Extra = data[1];
        Notify(&Listener::OnModuleVersion, m_version);
    }

    void OnModuleSubversionMsg(const BYTE* data, int length)
    {
        if (!Long(MSG_MODULE_SUBVERSION, length, 1))
            return;
        // Only this field changes, and the whole version record is reported again. If this message
        // comes before 0x2000, the name and version in it are still zeros.
        k5::FormatTenths(m_version.SubVersion, data[0]);
        Notify(&Listener::OnModuleVersion, m_version);
    }

    void OnModuleIdMsg(const BYTE* data, int length)
    {
        if (!Long(MSG_MODULE_ID, length, kModuleIdentityBytes + 1))
            return;
        const std::optional<ModuleIdFields> identity
            = ReadModuleIdentity({ data, static_cast<std::size_t>(length) }, Profile::kTables);
        // Without an identity the previous record stays and the listener isn't called.
        if (!identity)
            return;
        m_id.MakerIndex = identity->maker;
        m_id.ProductNumber = identity->product;
        m_id.ModuleTypeIndex = identity->moduleType;
        m_id.Variant = identity->variant;
        m_id.VehicleIndex = identity->vehicle;
        k5::FormatTenths(m_id.Version, identity->version);
        // A missing second version is written as 0 tenths, so the one from an earlier message
        // doesn't linger.
        k5::FormatTenths(m_id.SubVersion, identity->secondVersion.value_or(0));
        Notify(&Listener::OnModuleIdInfo, m_id);
    }

    void OnModuleStatusMsg(const BYTE* data, int length)
    {
        if (!Long(MSG_MODULE_STATUS, length, kStatusBytes))
            return;
        // Starting from the current record keeps fields the message doesn't carry, such as
        // Reserved, and leaves the old FirstFlag in m_status for the comparison below.
        Status status = m_status;
        // The byte counts tenths: 123 gives 12 + 3 * 0.1 = 12.3, and 255 gives the largest value,
        // 25.5.
        status.Value = data[0] / 10 + (data[0] % 10) * 0.1;
        // This flag is inverted, unlike the ones after it: byte 1 at 0 gives 1, and any other
        // value gives 0.
        status.FirstFlag = data[1] == 0 ? 1 : 0;
        status.SecondFlag = data[2] != 0 ? 1 : 0;
        status.ThirdFlag = data[3] != 0 ? 1 : 0;
        // The level's bytes are there: kStatusBytes is 8 for these records.
        if constexpr (requires { status.RawLevel; }) {
            status.FourthFlag = data[5] != 0 ? 1 : 0;
            // The low byte comes first: 0x34 then 0x12 reads as 0x1234.
            status.RawLevel = ReadLittleEndian<WORD>(data + 6);
        } else if constexpr (requires { status.LevelPresent; }) {
            status.LevelPresent = data[5] != 0 ? 1 : 0;
            // With byte 5 at 0 the level is 0, whatever bytes 6 and 7 hold.
            status.Level = data[5] != 0 ? ScaleIlluminationLevel(ReadLittleEndian<WORD>(data + 6)) : 0;
        }
        // This must be worked out before m_status is overwritten, or no change would ever be seen.
        const bool changed = status.FirstFlag != m_status.FirstFlag;
        m_status = status;
        if (changed)
            Notify(&Listener::TriggerResend, m_status);
        // Sent for each accepted status, changed or not, and after TriggerResend, so CLCTMain has
        // updated its stored flag before it handles the status itself.
        Notify(&Listener::OnModuleStatusInfo, m_status);
    }

    void OnModuleKeyMsg(const BYTE* data, int length)
    {
        if (!Long(MSG_MODULE_KEY, length, kKeyBytes))
            return;
        Key key {};
        if constexpr (Profile::kLayoutA) {
            key.Key = data[0];
            key.State = data[1];
            // The byte is read as signed: 0xFF becomes -1.
            key.Extra = static_cast<signed char>(data[2]);
        } else {
            // Every byte written, padding too.
            key.Key = data[0];
            key.State = data[1];
            key.Byte2 = data[2];
            key.Byte3 = data[3];
            key.Byte4 = data[4];
        }
        m_key = key;
        // Nothing is compared with the previous key, so a repeated key message is reported again.
        Notify(&Listener::OnModuleKey, m_key);
    }

    // Atomic because the listener is set and cleared on the host's thread while a serial thread
    // may be loading it.
    std::atomic<Listener*> m_listener { nullptr };
    Assembly& m_assembly;
    Screen m_screen {};
    // Also the memory for change detection: the next status message's FirstFlag is compared with
    // the one here.
    Status m_status {};
    Version m_version {};
    k5::ModuleIdInfo m_id {};
    Key m_key {};
    CShortMessageTrace m_shortTraced;
};
