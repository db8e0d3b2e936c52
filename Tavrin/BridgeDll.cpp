/*
 * Loads the bridge library, binds its exports to typed function pointers and unloads it again.
 * Load frees the previous library, binds each export through Bind and publishes the handle at the
 * end, which is what IsLoaded reads.
 */
#include "Tavrin/BridgeDll.h"

#include "platform/Sync.h"
#include "platform/Trace.h"

CDllModule::~CDllModule() { Free(); }

void CDllModule::Free()
{
    // The exchange clears the handle before unloading, so IsLoaded already reads false and a
    // second Free does nothing.
    if (HMODULE module = m_hModule.exchange(nullptr))
        FreeLibrary(module);
}

namespace {

template <typename Function>
bool Bind(HMODULE module, Function& function, const char* name)
{
    if (!module) {
        function = nullptr;
        Trace("%s : Loading DLL error : %ld\r\n", "DLL_MOD", static_cast<long>(GetLastError()));
        return false;
    }
    // The exports are C functions of exactly these types (KAZNOK7Bridge.h).
    function = reinterpret_cast<Function>(GetProcAddress(module, name));
    return function != nullptr;
}

}

BOOL CKAZNOK7DLL::Load(LPCWSTR path)
{
    Free();
    const HMODULE module = LoadLibraryW(path);
    // Saved at once, because later calls can overwrite the thread's last error.
    const DWORD loadError = GetLastError();
    bool all = true;
    auto bind = [&](auto& function, const char* name) {
        SetLastError(loadError); // each trace names the load's error
        // Bind stands left of &&, so a missing export doesn't stop the remaining pointers from
        // being set.
        all = Bind(module, function, name) && all;
    };
    bind(Create, "KAZNOK7_Create");
    bind(Init, "KAZNOK7_Init");
    bind(Remove, "KAZNOK7_Remove");
    bind(SendKey, "KAZNOK7_SendKey");
    bind(RegisterCallbacks, "KAZNOK7_RegisterCallbacks");
    bind(GetAudioNormalInfo, "KAZNOK7_GetAudioNormalInfo");
    bind(GetAudioSetupValueInfo, "KAZNOK7_GetAudioSetupValueInfo");
    bind(GetAudioClockSettingInfo, "KAZNOK7_GetAudioClockSettingInfo");
    bind(GetAudioBTInfo, "KAZNOK7_GetAudioBTInfo");
    bind(GetAudioIPODPlayInfo, "KAZNOK7_GetAudioIPODPlayInfo");
    bind(GetAudioUSBPlayInfo, "KAZNOK7_GetAudioUSBPlayInfo");
    bind(GetAudioMyMusicPlayInfo, "KAZNOK7_GetAudioMyMusicPlayInfo");
    bind(GetAudioRadioInfo, "KAZNOK7_GetAudioRadioInfo");
    bind(GetAudioMediaPlayInfo, "KAZNOK7_GetAudioMediaPlayInfo");
    bind(GetAudioStringData, "KAZNOK7_GetAudioStringData");
    bind(GetAHUCurrentTime, "KAZNOK7_GetAHUCurrentTime");
    bind(GetAHUExternaltempInfo, "KAZNOK7_GetAHUExternaltempInfo");
    // Stored last: a thread that sees IsLoaded true finds the pointers already bound.
    m_hModule = module;
    return all ? TRUE : FALSE;
}
