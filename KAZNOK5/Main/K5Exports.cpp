// The four exports every K5 library has; the others are a source each
// (K5Export*.cpp), named by the library's velka_bridge line.
#include "KAZNOK5/Main/K5Exports.h"

namespace k5::exports {
namespace {

// The shared state first: the map, destroyed before it, removes what the
// host left while the shared decoder and transmit thread still exist.
struct Library {
    K5Library<Profile>& shared { K5Library<Profile>::Get() };
    DLLObjectManager<Main> objects;
};
Library g_library;

}

DLLObjectManager<Main>& Objects() { return g_library.objects; }

}

using namespace k5::exports;

KAZNOK5_API int KAZNOK5_Create(int* id) { return Exports::Create(Objects(), id); }

KAZNOK5_API int KAZNOK5_Init(int id, int port, int baud, const DeviceConfig* config)
{
    return Exports::Init(Objects(), id, port, baud, config);
}

KAZNOK5_API int KAZNOK5_RegisterCallbacks(int id, const Profile::Table* table, void* context)
{
    return Exports::RegisterCallbacks(Objects(), id, table, context);
}

KAZNOK5_API int KAZNOK5_Remove(int id) { return Exports::Remove(Objects(), id); }
