// A main object of either library wired to its display database, with a
// callback table that logs every entry in order; the library's global state
// back at its defaults before each test.
#pragma once

#include "KAZNOK7/Main/K7Main.h"
#include "KAZNOK7/Main/K7Profile.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace velka::test {

using Bytes = std::vector<BYTE>;

// Filled through LogEntry by way of the context pointer given to RegisterCallbacks. keyType and
// keyFlag hold just the latest key event and read -1 until one arrives.
struct EntryLog {
    std::vector<std::string> entries;
    int keyType { -1 };
    int keyFlag { -1 };
    // Exact name match; each comparison adds 0 or 1, so a name that was not logged gives 0.
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const auto& entry : entries)
            n += entry == name;
        return n;
    }
};

// The context must point to an EntryLog, since the cast is unchecked. A context of another type
// would corrupt memory instead of failing a test.
inline int LogEntry(void* context, const char* name)
{
    static_cast<EntryLog*>(context)->entries.emplace_back(name);
    return 1;
}

// Every entry of the table, each logging its name.
inline K7CallbackTable LoggingTable()
{
    // Zeroed first, so an entry without a line below stays null instead of holding an
    // indeterminate pointer.
    K7CallbackTable t {};
// The lambda captures nothing, which is what lets it convert to a plain function pointer; the log
// is reached through the context argument. Record has to match the entry's parameter type or the
// assignment does not compile. #name makes the logged text identical to the field name, so tests
// compare against the table's own spelling.
#define VELKA_LOG_ENTRY(name, Record) t.name = [](void* c, const Record*) { return LogEntry(c, #name); }
    VELKA_LOG_ENTRY(OnModuleVersion, ModuleVersionInfo);
    VELKA_LOG_ENTRY(OnModuleIdInfo, ModuleIdInfo);
    VELKA_LOG_ENTRY(OnAudioNormalInfo, AudioNormalInfo);
    VELKA_LOG_ENTRY(OnAudioSoundInfo, AudioNormalInfo);
    VELKA_LOG_ENTRY(OnAudioSetupValueInfo, AudioSetupValueInfo);
    VELKA_LOG_ENTRY(OnAudioClockSettingInfo, AudioClockSettingInfo);
    VELKA_LOG_ENTRY(OnAudioBTInfo, AudioBTInfo);
    VELKA_LOG_ENTRY(OnAudioIPODPlayInfo, AudioIPODPlayInfo);
    VELKA_LOG_ENTRY(OnAudioUSBPlayInfo, AudioUSBPlayInfo);
    VELKA_LOG_ENTRY(OnAudioMyMusicPlayInfo, AudioMyMusicPlayInfo);
    VELKA_LOG_ENTRY(OnAudioDiscInfo, AudioDiscInfo);
    VELKA_LOG_ENTRY(OnAudioRadioInfo, AudioRadioInfo);
    VELKA_LOG_ENTRY(OnAudioMediaPlayInfo, AudioMediaPlayInfo);
    VELKA_LOG_ENTRY(OnCANStringData, AudioStringData);
    VELKA_LOG_ENTRY(On422StringData, AudioStringData);
    VELKA_LOG_ENTRY(OnReserved1, void);
    VELKA_LOG_ENTRY(OnReserved2, void);
    VELKA_LOG_ENTRY(OnReserved3, void);
    VELKA_LOG_ENTRY(OnPictureInfo, PictureInfo);
    VELKA_LOG_ENTRY(OnAHUSetTempInfo, AHUSetTempInfo);
    VELKA_LOG_ENTRY(OnAHUStatusInfo, AHUStatusInfo);
    VELKA_LOG_ENTRY(OnAHUCurrentTime, AHUCurrentTime);
    VELKA_LOG_ENTRY(OnAHUExternaltempInfo, AHUExternaltempInfo);
    VELKA_LOG_ENTRY(OnAHUModeInfo, AHUModeInfo);
    VELKA_LOG_ENTRY(OnModuleStatusInfo, ModuleStatusInfo);
    VELKA_LOG_ENTRY(OnKeyRecord, KeyRecordInfo);
#undef VELKA_LOG_ENTRY
    t.OnPictureClear = [](void* c) { return LogEntry(c, "OnPictureClear"); };
    t.OnAHUShowRequest = [](void* c) { return LogEntry(c, "OnAHUShowRequest"); };
    // The values are stored before the name is logged, so a key event found in the log has its
    // type and flag in place.
    t.OnKeyEvent = [](void* c, int type, int flag) {
        static_cast<EntryLog*>(c)->keyType = type;
        static_cast<EntryLog*>(c)->keyFlag = flag;
        return LogEntry(c, "OnKeyEvent");
    };
    return t;
}

// Tests share one library object through Library::Get(), so whatever a test leaves in it would
// reach the next one. State added to the library needs a line here, or results start to depend on
// test order.
template <class Profile>
void ResetLibrary(K7Library<Profile>& library)
{
    library.display = K7DisplayState {};
    library.climate = ClimateInfo {};
    library.module = K7ModuleInfo {};
    library.picture = PictureInfo {};
    // The last-key fields start at -1, which value-initialisation would not give, so they are set
    // explicitly.
    library.lastKey051 = -1;
    library.lastKey06B = -1;
    // This record's type comes from the profile, because the two libraries do not share one layout
    // for it.
    library.audioNormal = typename Profile::AudioNormal {};
    library.setupValue = AudioSetupValueInfo {};
    library.clockSetting = AudioClockSettingInfo {};
    library.bt = AudioBTInfo {};
    library.ipodPlay = AudioIPODPlayInfo {};
    library.usbPlay = AudioUSBPlayInfo {};
    library.myMusicPlay = AudioMyMusicPlayInfo {};
    library.disc = AudioDiscInfo {};
    library.radio = AudioRadioInfo {};
    library.mediaPlay = AudioMediaPlayInfo {};
    library.strings = AudioStringData {};
    library.ahuTime = AHUCurrentTime {};
    library.ahuExternalTemp = AHUExternaltempInfo {};
    library.ahuSetTemp = AHUSetTempInfo {};
    library.ahuStatus = AHUStatusInfo {};
    library.ahuMode = AHUModeInfo {};
    library.hostPicture = PictureInfo {};
}

template <class Profile>
class DecoderTest : public testing::Test {
protected:
    using Library = K7Library<Profile>;
    static constexpr bool kGrandeur = Profile::kHasCan009;

    // The members are already built when this body runs. The reset comes before the listener and
    // the callbacks are attached, so clearing the state cannot add entries to the log.
    DecoderTest()
    {
        ResetLibrary(library);
        main.DisplayDB.SetListener(&main);
        main.RegisterCallbacks(&table, &log);
    }

    // A forwarded CAN frame: 0x3000 plus the CAN id, 8 data bytes.
    void Can(WORD canId, const Bytes& data) { Message(static_cast<WORD>(0x3000 + canId), data); }
    // Hands the message straight to the display database, with no serial framing or port. Tests
    // read records and log on the next line, so they rely on the call finishing its decoding
    // before it returns.
    void Message(WORD id, const Bytes& data)
    {
        main.DisplayDB.OnMessage(id, data.data(), static_cast<int>(data.size()));
    }
    // Assigns in place: the address registered with main stays valid, and the key values go back
    // to -1.
    void ClearLog() { log = EntryLog {}; }

    K7DisplayState& state() { return library.display; }
    ClimateInfo& climate() { return library.climate; }
    const typename Profile::AudioNormal& normal() { return library.audioNormal; }

    Library& library { Library::Get() };
    // main receives the addresses of table and log. Both are declared before it, so they are built
    // earlier and destroyed later than the object that calls through them.
    K7CallbackTable table { LoggingTable() };
    EntryLog log;
    CK7Main<Profile> main;
};

// No name generator: CTest names a typed case by its type only when
// GoogleTest numbers the suite.
using BothLibraries = testing::Types<K7Profile2013, HGGRDProfile2013>;

inline std::string Utf8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

// A state text (zero-terminated in its array) as UTF-8.
template <std::size_t N>
std::string Text(const char16_t (&text)[N])
{
    // N is the array's own length, deduced from the argument, so the limit follows a changed field
    // size without edits here.
    return Utf8(platform::ReadText(static_cast<const void*>(text), N));
}
// A packed record's text field as UTF-8 (read bytewise: it may be unaligned).
#define VELKA_FIELD(field)                                                                                             \
    ::velka::test::Utf8(platform::ReadText(                                                                            \
        static_cast<const void*>(&(field)), std::extent_v<std::remove_reference_t<decltype(field)>>))

}
