// The handle table behind HANDLE, shared by the platform's object kinds.
#pragma once

#include "platform/Types.h"

#include <memory>

namespace platform {

class KernelObject {
public:
    virtual ~KernelObject() = default;

    // Descriptor to poll for POLLIN, or -1 when the object can't be waited on.
    virtual int WaitFd() const = 0;
    // Called after poll() reported `revents` on WaitFd(); true when the wait
    // is satisfied (an auto-reset event consumes its signal here).
    virtual bool OnPoll(short revents) = 0;
    // False once the object can never be signalled again (a hung-up port).
    virtual bool waitable() const { return true; }
};

HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
template <typename T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}
// Removes the handle; the object lives on while a waiter still holds it.
bool RemoveHandle(HANDLE handle);

// errno to the codes the ported code expects: 2 missing, 5 busy, else bit 29 | errno.
DWORD ErrorFromErrno(int error);

}
