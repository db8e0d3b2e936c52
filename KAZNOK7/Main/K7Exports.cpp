// The seventeen exports of one library. Built once per library, with
// VELKA_BRIDGE_PROFILE naming its profile (K7Profile.h).
#include "CECommonFiles/DLL/DLLExports.h"
#include "CEDLLCommonFiles/KAZNOK7Bridge.h"
#include "KAZNOK7/Main/K7Main.h"
#include "KAZNOK7/Main/K7Profile.h"

// Gives the host a flat C interface to the library's objects, which it names by integer id. The
// functions that make, set up and remove objects pass the id and the object manager to the shared
// `DLLExports` templates. The getters pass along the address of a record that belongs to the
// library, not to one object, so two ids are given the same address and see each other's updates.
#define KAZNOK7_API extern "C" __attribute__((visibility("default")))

namespace {

using Profile = VELKA_BRIDGE_PROFILE;
using Main = CK7Main<Profile>;

struct Traits : dll::K7Codes {
    using Object = Main;
    static constexpr const char* kPrefix = VELKA_BRIDGE_EXPORT_PREFIX_TEXT;
};
// Ties the inherited codes to the constant in the public header: if either side changes alone, the
// build stops.
static_assert(Traits::kInitFailed == KAZNOK7_REFUSED && Traits::kRegisterRefused == KAZNOK7_REFUSED);
using Exports = DLLExports<Traits>;

// The shared state comes first, so it is there before any object and still
// there while unloading stops the objects the host did not remove.
struct Library {
    K7Library<Profile>& shared { K7Library<Profile>::Get() };
    DLLObjectManager<Main> objects;
};
// Built when the library is loaded. At unload its members go in reverse order, so `objects` is
// destroyed while `shared` is still usable.
Library g_library;

template <class Record>
const Record* Get(int id, const Record& record)
{
    return Exports::Get(g_library.objects, id, &record);
}

}

KAZNOK7_API int KAZNOK7_Create(int* id) { return Exports::Create(g_library.objects, id); }

KAZNOK7_API int KAZNOK7_Init(int id, int port, int baud, const DeviceConfig* config)
{
    return Exports::Init(g_library.objects, id, port, baud, config);
}

KAZNOK7_API int KAZNOK7_RegisterCallbacks(int id, const K7CallbackTable* table, void* context)
{
    return Exports::RegisterCallbacks(g_library.objects, id, table, context);
}

KAZNOK7_API int KAZNOK7_SendKey(int id, int key, int state, unsigned char extra)
{
    // `SendKey` counts as sent only when it returns exactly 1; 0, a negative value or 2 all become
    // `KAZNOK7_NOT_SENT`.
    return Exports::With(g_library.objects, id, KAZNOK7_NO_SUCH_ID,
        [&](Main& main) { return main.SendKey(key, state, extra) == 1 ? KAZNOK7_OK : KAZNOK7_NOT_SENT; });
}

KAZNOK7_API int KAZNOK7_Remove(int id) { return Exports::Remove(g_library.objects, id); }

KAZNOK7_API const AudioNormalInfo* KAZNOK7_GetAudioNormalInfo(int id)
{
    // The template argument is spelled out because the profile chooses the type of `audioNormal`.
    // It must bind as an `AudioNormalInfo` without conversion, since a temporary's address would
    // be dead on return.
    return Get<AudioNormalInfo>(id, g_library.shared.audioNormal);
}
KAZNOK7_API const AudioSetupValueInfo* KAZNOK7_GetAudioSetupValueInfo(int id)
{
    return Get(id, g_library.shared.setupValue);
}
KAZNOK7_API const AudioClockSettingInfo* KAZNOK7_GetAudioClockSettingInfo(int id)
{
    return Get(id, g_library.shared.clockSetting);
}
KAZNOK7_API const AudioBTInfo* KAZNOK7_GetAudioBTInfo(int id) { return Get(id, g_library.shared.bt); }
KAZNOK7_API const AudioIPODPlayInfo* KAZNOK7_GetAudioIPODPlayInfo(int id) { return Get(id, g_library.shared.ipodPlay); }
KAZNOK7_API const AudioUSBPlayInfo* KAZNOK7_GetAudioUSBPlayInfo(int id) { return Get(id, g_library.shared.usbPlay); }
KAZNOK7_API const AudioMyMusicPlayInfo* KAZNOK7_GetAudioMyMusicPlayInfo(int id)
{
    return Get(id, g_library.shared.myMusicPlay);
}
KAZNOK7_API const AudioRadioInfo* KAZNOK7_GetAudioRadioInfo(int id) { return Get(id, g_library.shared.radio); }
KAZNOK7_API const AudioMediaPlayInfo* KAZNOK7_GetAudioMediaPlayInfo(int id)
{
    return Get(id, g_library.shared.mediaPlay);
}
KAZNOK7_API const AudioStringData* KAZNOK7_GetAudioStringData(int id) { return Get(id, g_library.shared.strings); }
KAZNOK7_API const AHUCurrentTime* KAZNOK7_GetAHUCurrentTime(int id) { return Get(id, g_library.shared.ahuTime); }
KAZNOK7_API const AHUExternaltempInfo* KAZNOK7_GetAHUExternaltempInfo(int id)
{
    return Get(id, g_library.shared.ahuExternalTemp);
}
