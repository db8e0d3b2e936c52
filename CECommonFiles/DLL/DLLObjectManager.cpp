/*
 * Gives the DLLObjectManager template its trace lines and the seed from which each manager's
 * private id generator starts.
 */
#include "CECommonFiles/DLL/DLLObjectManager.h"

#include "platform/Sync.h"
#include "platform/Trace.h"

#include <atomic>

namespace dll {

namespace {
constexpr const char* kTag = "DLL_OBJ_MGR";
std::atomic<unsigned> g_seedCount { 0 };
}

// The manager calls this with its mutex held, so it must not call back into the manager.
void TraceCreated(int id) { Trace("%s : DLL object for ID [%d] is created.\r\n", kTag, id); }
void TraceDestroyed(int id) { Trace("%s : The object for ID [%d] is destroyed.\r\n", kTag, id); }
void TraceNotFound(int id) { Trace("%s : Could not find the object for ID [%d].\r\n", kTag, id); }

unsigned ObjectIdSeed()
{
    // Two managers made in the same tick still draw different sequences.
    return GetTickCount() * 2654435761u + g_seedCount.fetch_add(1) + 1;
}

}
