// The message bus that carries window messages between processes (D-Bus
// through sd-bus). One thread per process owns the connection; it is made at
// the first use, so registered messages and named mutexes still work in
// static initialisers, and it is made again at the next use after the bus
// went away. Without a bus every call stays inside the process (traced once).
//
// Linking velka_bus is all a program needs: the window system then hands
// broadcasts, other processes' windows, FindWindow, EnumWindows and
// GetWindowThreadProcessId over. $VELKA_BUS selects "session" (default,
// $DBUS_SESSION_BUS_ADDRESS) or "system" (needs platform/bus/org.velka.conf).
//
// Once its exit has begun, such a program has SIGTERM and SIGINT back at
// their defaults (one it ignored stays ignored): its own handlers set flags
// that nothing reads by then, while the exit waits up to 6 s for the bus
// thread, so a close signal ends it.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform::bus {

// Connects now and publishes this process's windows and titles; true when
// connected. Programs call it once their main window exists, so others can
// find it at once rather than at the next periodic refresh.
bool Refresh();

// Each broadcast that arrives from another process, with the sender's pid.
using BroadcastObserver
    = std::function<void(DWORD pid, std::u16string_view name, UINT message, std::int64_t wParam, std::int64_t lParam)>;
void SetBroadcastObserver(BroadcastObserver observer);

// One line per inbound Show and BringToTop call ("show 5", "bringtotop"),
// for tools that log what reaches their windows.
void SetInboundObserver(std::function<void(std::string_view line)> observer);

// Fixed-number messages that other processes may post, send or broadcast to
// this process's windows, first..last (last 0: first alone), beside WM_CLOSE
// and the registered messages, which always pass. Only messages whose
// parameters are plain numbers belong here: pointer messages stay refused.
// Anything else from outside is dropped at the bus and traced once per
// sender and message.
void AllowFromPeers(UINT first, UINT last = 0);

// A send to another process gives up after this long (0: the bus's 25 s),
// for the calling thread only.
void SetSendTimeout(DWORD milliseconds);

}

using DWORD_PTR = std::uintptr_t;
inline constexpr UINT SMTO_NORMAL = 0x0000;
inline constexpr UINT SMTO_BLOCK = 0x0001;
inline constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

// SendMessageW with a time-out for windows of other processes; a local
// window is served as by SendMessageW. 0 with ERROR_TIMEOUT when the other
// process did not answer in time or is gone; flags are accepted and ignored.
LRESULT SendMessageTimeoutW(
    HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout, DWORD_PTR* result);
