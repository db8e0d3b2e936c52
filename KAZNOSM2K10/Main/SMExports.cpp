// The exports of one SM library. Built once per library, with
// VELKA_BRIDGE_PROFILE naming its profile (SMProfile.h).
#include "CECommonFiles/DLL/DLLExports.h"
#include "KAZNOSM2K10/Main/SM2K10Main.h"

#define KAZNOSM2K10_API extern "C" __attribute__((visibility("default")))

namespace {

using Profile = VELKA_BRIDGE_PROFILE;
using Main = CSM2K10Main<Profile>;

struct Traits : dll::SMCodes {
    using Object = Main;
    static constexpr const char* kPrefix = VELKA_BRIDGE_EXPORT_PREFIX_TEXT;
};
static_assert(Traits::kInitFailed == sm::kInitFailed && Traits::kRegisterRefused == sm::kRefused);
using Exports = DLLExports<Traits>;

// The library-wide records first: the map, destroyed last, removes what the
// host left while they still exist.
struct Library {
    Library() { SMLibrary<Profile>::Get(); }
};
Library g_library;
DLLObjectManager<Main> g_objects;

}

KAZNOSM2K10_API int KAZNOSM2K10_Create(int* id) { return Exports::Create(g_objects, id); }

KAZNOSM2K10_API int KAZNOSM2K10_Init(int id, int port, int baud, const DeviceConfig* config)
{
    return Exports::Init(g_objects, id, port, baud, config);
}

KAZNOSM2K10_API int KAZNOSM2K10_RegisterCallbacks(int id, const sm::SM2K10CallbackTable* table, void* context)
{
    return Exports::RegisterCallbacks(g_objects, id, table, context);
}

KAZNOSM2K10_API int KAZNOSM2K10_Remove(int id) { return Exports::Remove(g_objects, id); }
