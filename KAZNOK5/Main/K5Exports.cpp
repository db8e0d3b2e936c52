// The exports of one K5 library of layout B. Built once per library, with
// VELKA_BRIDGE_PROFILE naming its profile (K5Profile.h).
#include "CECommonFiles/DLL/DLLExports.h"
#include "CEDLLCommonFiles/KAZNOK5Bridge.h"
#include "KAZNOK5/Main/LCTMain.h"

#define KAZNOK5_API extern "C" __attribute__((visibility("default")))

namespace {

using Profile = VELKA_BRIDGE_PROFILE;
using Main = CLCTMain<Profile>;

struct Traits : dll::K5Codes {
    using Object = Main;
    static constexpr const char* kPrefix = "KAZNOK5";
};
static_assert(Traits::kInitFailed == k5::kInitFailed && Traits::kRegisterRefused == k5::kRefused);
using Exports = DLLExports<Traits>;

// The library-wide objects first: the map, destroyed last, removes what the
// host left while they still exist.
struct Library {
    Library() { Main::MakeLibraryObjects(); }
};
Library g_library;
DLLObjectManager<Main> g_objects;

}

KAZNOK5_API int KAZNOK5_Create(int* id) { return Exports::Create(g_objects, id); }

KAZNOK5_API int KAZNOK5_Init(int id, int port, int baud, const DeviceConfig* config)
{
    return Exports::Init(g_objects, id, port, baud, config);
}

KAZNOK5_API int KAZNOK5_RegisterCallbacks(int id, const k5::K5CallbackTable* table, void* context)
{
    return Exports::RegisterCallbacks(g_objects, id, table, context);
}

KAZNOK5_API int KAZNOK5_SendKey(int id, int key, int state, unsigned char extra)
{
    return Exports::With(g_objects, id, k5::kNoSuchId,
        [&](Main& main) { return main.SendKey(key, state, extra) ? k5::kOk : k5::kRefused; });
}

KAZNOK5_API int KAZNOK5_Remove(int id) { return Exports::Remove(g_objects, id); }
