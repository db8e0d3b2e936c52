/*
 * Keeps one process-wide observer behind a mutex; each report copies the shared pointer under that
 * lock, so a replaced observer lives until the calls using it return.
 */
#include "CECommonFiles/App/CallObserver.h"

#include <memory>
#include <mutex>

namespace {

std::mutex g_observerMutex;
std::shared_ptr<const CallObserver> g_observer;

}

void SetCallObserver(CallObserver observer)
{
    // An empty function becomes a null pointer, the one case NoteCall has to test.
    auto next = observer ? std::make_shared<const CallObserver>(std::move(observer)) : nullptr;
    std::lock_guard lock(g_observerMutex);
    g_observer = std::move(next);
}

void NoteCall(const char* name, int value)
{
    std::shared_ptr<const CallObserver> observer;
    {
        std::lock_guard lock(g_observerMutex);
        observer = g_observer;
    }
    if (observer)
        (*observer)(name, value);
}
