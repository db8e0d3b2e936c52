// What the bus needs from this process's window system beyond its public
// calls: the names behind registered message ids and the top-level windows
// with their titles, read under the window system's own lock.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::bus {

// The name a registered message id was registered with, or empty.
std::u16string RegisteredMessageName(UINT message);

struct LocalWindow {
    HWND hwnd { nullptr };
    std::u16string title;
};
// Live top-level windows of this process, topmost first.
std::vector<LocalWindow> LocalTopLevelWindows();
bool IsLocalTopLevel(HWND hwnd);

// Waits until `done` polls readable or `milliseconds` pass, serving the
// messages other threads send to the calling thread's windows meanwhile, as
// a thread waiting in SendMessage does: a process we are sending to may send
// back to us before it answers. False on time-out.
bool WaitServingSent(int done, int milliseconds);

}
