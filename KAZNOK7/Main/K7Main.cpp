/*
 * Fills the exported records from decoded module state and hands them to the host. Init configures
 * the link, sets this object as the display database's listener and only then starts the link;
 * decoded events then arrive at the listener operations, which fill a record in the library and
 * pass its address to a host entry. The records belong to the library and are reused, so a later
 * event of the same kind rewrites what the host was given. SendKey goes the other way, straight to
 * the link.
 */
#include "KAZNOK7/Main/K7Main.h"

#include "CECommonFiles/DLL/InitChecks.h"
#include "KAZNOK7/Main/K7Profile.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <cstring>
#include <type_traits>

namespace {

constexpr const char* kTag = "SB_K7_MAIN";

// The shared N makes the compiler reject arrays of different lengths. A text that fills all N
// units loses its last one to the terminating zero.
template <std::size_t N>
void CopyModuleText(char16_t (&to)[N], const char16_t (&from)[N])
{
    std::memcpy(to, from, sizeof to);
    to[N - 1] = 0;
}

}

template <class Profile>
CK7Main<Profile>::CK7Main(Library& library)
    : SerialLink(Profile::kTables, library.delivery)
    , DisplayDB(library)
    , m_library(library)
{
    static_assert(std::is_trivially_destructible_v<Library>, "the library's state outlives unloading threads");
}

template <class Profile>
CK7Main<Profile>::~CK7Main()
{
    // Stops the link while DisplayDB still exists: members are destroyed in reverse order, so the
    // database goes before the link that feeds it.
    Deinit();
}

template <class Profile>
BOOL CK7Main<Profile>::Init(int port, int baud, const DeviceConfig* config)
{
    std::lock_guard lock(m_lifecycle);
    if (!dll::ConfigureLink(kTag, SerialLink, &DisplayDB, port, baud, config))
        return FALSE;
    // Set before Start, so the first decoded frame already finds its listener. A failed
    // configuration returns above with neither step done.
    DisplayDB.SetListener(this);
    return SerialLink.Start();
}

template <class Profile>
BOOL CK7Main<Profile>::Deinit()
{
    std::lock_guard lock(m_lifecycle);
    SerialLink.Stop();
    SerialLink.SetReceiver(nullptr);
    return TRUE;
}

template <class Profile>
BOOL CK7Main<Profile>::RegisterCallbacks(const K7CallbackTable* table, void* context)
{
    m_callbacks.Set(table, context);
    return TRUE;
}

template <class Profile>
BYTE CK7Main<Profile>::SendKey(int key, int state, BYTE extra)
{
    const auto frame = HostKeyMessage(key, state, extra);
    return static_cast<BYTE>(SerialLink.Send(frame.data(), static_cast<int>(frame.size())) & 0xFF);
}

// Operations 1 to 16 are in K7Main.Audio.cpp.

// Operations 17 to 24 are in K7Main.Climate.cpp.

template <class Profile>
int CK7Main<Profile>::OnModuleStatusChanged(const K7ModuleInfo* module)
{
    ModuleStatusInfo& record = m_library.moduleStatus;
    record.Voltage = module->StatusValue;
    record.IlluminationOn = module->IlluminationOn;
    record.IlluminationLevel = module->IlluminationLevel;
    // The host's result is dropped here and 1 returned, whereas OnKeyEventReceived and
    // OnModuleIdReceived pass it on.
    Call(&K7CallbackTable::OnModuleStatusInfo, 1, static_cast<const ModuleStatusInfo*>(&record));
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnKeyRecordReceived(const K7ModuleInfo* module)
{
    KeyRecordInfo& record = m_library.keyRecord;
    record.KeyType = module->KeyType;
    record.KeyCode = module->KeyCode;
    record.KeyKind = module->KeyKind;
    record.KeyValue = module->KeyValue;
    record.KeyExtra = module->KeyExtra;
    Call(&K7CallbackTable::OnKeyRecord, 1, static_cast<const KeyRecordInfo*>(&record));
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnModuleVersionReceived(const K7ModuleInfo* module)
{
    ModuleVersionInfo& record = m_library.moduleVersion;
    record.ModuleInfoByte = module->MakerIndex;
    // Records are packed: copy the texts bytewise.
    char16_t name[kModuleTextLength];
    char16_t version[kModuleTextLength];
    // CopyModuleText binds references to char16_t arrays, which a packed member may be too
    // misaligned for; hence the local copies.
    CopyModuleText(name, module->ModuleName);
    CopyModuleText(version, module->VersionText);
    std::memcpy(&record.ModuleName, name, sizeof name);
    std::memcpy(&record.ModuleVersionText, version, sizeof version);
    Call(&K7CallbackTable::OnModuleVersion, 1, static_cast<const ModuleVersionInfo*>(&record));
    return 1;
}

template <class Profile>
int CK7Main<Profile>::OnKeyEventReceived(int type, int flag)
{
    return Call(&K7CallbackTable::OnKeyEvent, 1, type, flag);
}

template <class Profile>
int CK7Main<Profile>::OnModuleIdReceived(const K7ModuleInfo* module)
{
    ModuleIdInfo& record = m_library.moduleId;
    record.MakerIndex = module->MakerIndex;
    record.ProductNumber = module->ProductNumber;
    record.ModuleTypeIndex = module->ModuleTypeIndex;
    record.Variant = module->Variant;
    record.VehicleIndex = module->VehicleIndex;
    char16_t version[kModuleTextLength];
    CopyModuleText(version, module->VersionText);
    std::memcpy(&record.VersionText, version, sizeof version);
    return Call(&K7CallbackTable::OnModuleIdInfo, 1, static_cast<const ModuleIdInfo*>(&record));
}

// Emits the members defined above this line; a member defined later or elsewhere needs an
// instantiation of its own.
template class CK7Main<VELKA_BRIDGE_PROFILE>;
