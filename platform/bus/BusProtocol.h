// What travels on the message bus, without the bus: names, paths, window
// handles of other processes, and the checks every inbound call passes.
//
//   org.velka.Process.p<pid>         one per process
//     /org/velka/Process             org.velka.Process.Windows() -> at
//     /org/velka/Window/<n>          org.velka.Window, one per top-level window
//   org.velka.Title.t<title>         one per titled window ("RuDu": tRuDu)
//     /org/velka/Window              org.velka.Window of that window
//   /org/velka/Messages              signal org.velka.Messages.Broadcast(s u x x)
//
// org.velka.Window: Post(s name, u msg, x wParam, x lParam) -> b; Send(same) -> x;
// CopyData(x wParam, x dwData, ay data) -> x; Show(i) -> b; BringToTop() -> b; Title() -> s;
// Id() -> t. A registered message travels by name (ids differ per process);
// an empty name means the fixed id `msg`.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::bus {

inline constexpr const char* kProcessPrefix = "org.velka.Process.p";
inline constexpr const char* kTitlePrefix = "org.velka.Title.t";
inline constexpr const char* kProcessPath = "/org/velka/Process";
inline constexpr const char* kWindowPath = "/org/velka/Window";
inline constexpr const char* kMessagesPath = "/org/velka/Messages";
inline constexpr const char* kProcessInterface = "org.velka.Process";
inline constexpr const char* kWindowInterface = "org.velka.Window";
inline constexpr const char* kMessagesInterface = "org.velka.Messages";
inline constexpr const char* kBroadcast = "Broadcast";

// D-Bus limits a bus name to 255 bytes; a message name may not exceed it either.
inline constexpr std::size_t kMaxBusName = 255;
inline constexpr std::size_t kMaxMessageName = 255;
inline constexpr std::size_t kMaxCopyData = 64 * 1024;
// The bus's own default for a method call.
inline constexpr std::uint64_t kDefaultCallMicroseconds = 25'000'000;

// "org.velka.Title.t" + letters and digits as they are, other bytes as _XX.
// nullopt when the result would be too long for a bus name.
std::optional<std::string> TitleBusName(std::u16string_view title);
std::string ProcessBusName(DWORD pid);
std::string WindowObjectPath(std::uintptr_t window);

// Windows of other processes: bit 62 set, the owner's pid and its own handle.
//   63 62 61   32 31        0
//   [0][1][ pid  ][ handle   ]
HWND ForeignHandle(DWORD pid, std::uint32_t window);
bool IsForeignHandle(HWND hwnd);
DWORD ForeignPid(HWND hwnd);
std::uint32_t ForeignWindow(HWND hwnd);

// Messages whose parameters point into the sender's memory cannot be posted
// to another process (WM_COPYDATA goes through CopyData, and only sent).
bool CarriesPointer(UINT message);

// What another process may post, send or broadcast to our windows by number.
// Registered messages travel by name and always pass, and WM_COPYDATA comes
// copied through CopyData. Of the fixed numbers only WM_CLOSE passes, plus
// what the program allowed with AllowFromPeers: an allow-list, so a window's
// internal messages (WM_DESTROY, WM_INITDIALOG, WM_TIMER, ...) never arrive
// from outside, nor a number nobody thought of.
bool AcceptedFromPeers(UINT message);

// One inbound method call, as the bus thread reads it.
struct InboundCall {
    std::string path;
    std::string interface;
    std::string member;
    std::string signature; // of the arguments
    std::string name; // Post, Send
    std::uint32_t message { 0 };
    std::int64_t wParam { 0 };
    std::int64_t lParam { 0 };
    std::int64_t dwData { 0 }; // CopyData
    std::string data; // CopyData
    std::int32_t show { 0 }; // Show
};

enum class Action { Post, Send, CopyData, Show, BringToTop, Title, Id, Windows, Refuse };

struct Decision {
    Action action { Action::Refuse };
    // The window the call is for: from the path, or 0 for the titled window's
    // path (/org/velka/Window), which the caller resolves.
    std::uintptr_t window { 0 };
    bool titled { false };
    const char* error { nullptr }; // D-Bus error name when refused
    std::string why;
    bool unlisted { false }; // refused because the message is not for peers
};

// Checks path, interface, member, signature and arguments; refuses a message
// name over 255 bytes or not UTF-8, copy data over 64 KiB, a number that is
// not accepted from peers, an unknown member or object.
Decision Decide(const InboundCall& call);

bool IsUtf8(std::string_view text);

}
