// The manager process that another program records in "velka-manager.proc"
// in a program's folder, and how a second start of the program ends it.
// The programs differ in how much of the file's first line they read:
// Tavrin 31 characters, VelkaGUI 15.
#pragma once

#include "platform/Types.h"
#include "platform/process/Process.h"

#include <optional>
#include <string>
#include <string_view>

inline constexpr const char16_t* kManagerProcessFile = u"\\velka-manager.proc"; // after the folder
inline constexpr const char16_t* kCallerWindowTitle = u"VELKA_CALLER";
inline constexpr DWORD kManagerCloseTimeout = 5000;
// The part of the first line that holds the number.
inline constexpr std::size_t kManagerDigitsUsed = 15;

// The process id on the file's first line, or 0 when the line is not one
// the file could mean: over `lineMax` characters (the program's buffer would
// have cut it), not a plain decimal number, 0, 1, above `pidMax`, or `ownPid`
// (0 and -1 would name process groups).
DWORD ManagerPidFromText(std::string_view text, std::size_t lineMax, DWORD ownPid, DWORD pidMax);

// Sends WM_CLOSE to the process's windows and waits for it to end, all
// within `timeout` ms, then terminates it. 0: not opened (or not started
// by `startedBy`, so the id has been reused) or termination failed; 1 ended
// by itself; 2 terminated (then the box "Velka Manager is killed.").
int CloseOrTerminateProcess(DWORD processId, DWORD timeout, std::optional<platform::WallTime> startedBy = std::nullopt);

// Sends with a time-out to windows of other processes (set by main when a
// message bus links them); null: a plain send, as every window is local.
extern BOOL (*g_pfnSendMessageTimeout)(HWND, UINT, WPARAM, LPARAM, UINT timeout, LRESULT* result);

// Ends the process named in the manager file `path` (its first line read up
// to `lineMax` characters), deletes the file and closes the window
// "VELKA_CALLER". Blocks the caller for 300 ms plus up to the close time-out
// twice; holds no lock of its own.
void ShutdownManagerProcess(const std::u16string& path, std::size_t lineMax);
