// The sixteen exports of one earlier library, built once per library with
// VELKA_BRIDGE_PROFILE naming its profile (from VELKA_BRIDGE_PROFILE_HEADER)
// and VELKA_BRIDGE_EXPORT_PREFIX its name prefix.
#include "CECommonFiles/DLL/DLLExports.h"
#include "KAZNOK7/Main/Early/EarlyMain.h"
#include VELKA_BRIDGE_PROFILE_HEADER

// Gives the host its plain C entry points for one library. Create, Init, RegisterCallbacks and
// Remove go through the shared templates to the one object manager in g_state, which finds the
// object by its id. The getters take the same way but hand on the address of a record in the
// library-wide state, so the id does not choose between records. The set-temperature, status,
// mode, key and module records have no getter here and reach the host by callback.
#define EARLY_API extern "C" __attribute__((visibility("default")))
// Pasting with ## keeps its operands from being expanded, so EARLY_NAME sits in between to expand
// the prefix first. Without that step each export would carry the macro's own name as its prefix.
#define EARLY_PASTE(prefix, name) prefix##_##name
#define EARLY_NAME(prefix, name) EARLY_PASTE(prefix, name)
#define EARLY_EXPORT(name) EARLY_NAME(VELKA_BRIDGE_EXPORT_PREFIX, name)

namespace {

using Profile = VELKA_BRIDGE_PROFILE;
using Main = early::CEarlyMain<Profile>;
using Library = early::EarlyLibrary<Profile>;

struct Traits : dll::K7Codes {
    using Object = Main;
    static constexpr const char* kPrefix = Profile::kPrefix;
};
using Exports = DLLExports<Traits>;

// The shared state comes first, so it is there before any object and still
// there while unloading stops the objects the host did not remove.
struct State {
    Library& shared { Library::Get() };
    DLLObjectManager<Main> objects;
};
State g_state;

// The parameter has to stay a reference: its address is handed on, and a by-value copy would be
// gone once the call returns.
template <class Record>
const Record* Get(int id, const Record& record)
{
    return Exports::Get(g_state.objects, id, &record);
}

}

EARLY_API int EARLY_EXPORT(Create)(int* id) { return Exports::Create(g_state.objects, id); }

EARLY_API int EARLY_EXPORT(Init)(int id, int port, int baud, const DeviceConfig* config)
{
    return Exports::Init(g_state.objects, id, port, baud, config);
}

EARLY_API int EARLY_EXPORT(RegisterCallbacks)(int id, const Profile::Table* table, void* context)
{
    return Exports::RegisterCallbacks(g_state.objects, id, table, context);
}

EARLY_API int EARLY_EXPORT(Remove)(int id) { return Exports::Remove(g_state.objects, id); }

// Return types taken from Profile differ in layout between libraries; those taken from early are
// the same in each.
EARLY_API const Profile::AudioNormal* EARLY_EXPORT(GetAudioNormalInfo)(int id)
{
    return Get(id, g_state.shared.audioNormal);
}
EARLY_API const early::AudioDiscInfo* EARLY_EXPORT(GetAudioDiscInfo)(int id) { return Get(id, g_state.shared.disc); }
EARLY_API const early::AudioSetupValueInfo* EARLY_EXPORT(GetAudioSetupValueInfo)(int id)
{
    return Get(id, g_state.shared.setupValue);
}
EARLY_API const Profile::ClockSetting* EARLY_EXPORT(GetAudioClockSettingInfo)(int id)
{
    return Get(id, g_state.shared.clockSetting);
}
EARLY_API const early::AudioBTInfo* EARLY_EXPORT(GetAudioBTInfo)(int id) { return Get(id, g_state.shared.bt); }
EARLY_API const early::AudioIPODPlayInfo* EARLY_EXPORT(GetAudioIPODPlayInfo)(int id)
{
    return Get(id, g_state.shared.ipodPlay);
}
EARLY_API const early::AudioUSBPlayInfo* EARLY_EXPORT(GetAudioUSBPlayInfo)(int id)
{
    return Get(id, g_state.shared.usbPlay);
}
EARLY_API const early::AudioRadioInfo* EARLY_EXPORT(GetAudioRadioInfo)(int id) { return Get(id, g_state.shared.radio); }
EARLY_API const Profile::MediaPlay* EARLY_EXPORT(GetAudioMediaPlayInfo)(int id)
{
    return Get(id, g_state.shared.mediaPlay);
}
EARLY_API const Profile::Strings* EARLY_EXPORT(GetAudioStringData)(int id) { return Get(id, g_state.shared.strings); }
EARLY_API const early::AHUCurrentTime* EARLY_EXPORT(GetAHUCurrentTime)(int id)
{
    return Get(id, g_state.shared.ahuTime);
}
EARLY_API const Profile::ExternalTemp* EARLY_EXPORT(GetAHUExternaltempInfo)(int id)
{
    return Get(id, g_state.shared.ahuExternalTemp);
}
