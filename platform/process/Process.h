// Processes, the program's own path and named mutexes.
//
// A process handle is a pidfd: it keeps naming the process it was opened
// for even after the id is reused, and it is waitable with the usual waits
// (signalled once the process has ended).
#pragma once

#include "platform/Types.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

using HMODULE = HINSTANCE;

inline constexpr DWORD PROCESS_TERMINATE = 0x0001;
inline constexpr DWORD SYNCHRONIZE = 0x00100000;
inline constexpr DWORD PROCESS_ALL_ACCESS = 0x001F0FFF;

// Access flags are accepted and not enforced. A process id of 0 or one that
// names no process: null and ERROR_INVALID_PARAMETER.
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
// Kills (SIGKILL) the process; the exit code cannot be chosen on Linux.
BOOL TerminateProcess(HANDLE process, UINT exitCode);

// NULL module: the executable, as "/" followed by its Linux path with '\'
// separators ("/\opt\velka\Tavrin"), so the unit's code can cut it at the
// last backslash and the file layer still reads it as a Linux path. A buffer
// too small gives 0 and ERROR_INSUFFICIENT_BUFFER with nothing cut off.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);

// Named mutexes are a flock on a file per name, so the lock dies with its
// holder. Held by another process: a handle and ERROR_ALREADY_EXISTS. Only
// the marker use of the unit is supported: it is never waited on or released.
HANDLE CreateMutexW(void* security, BOOL initialOwner, LPCWSTR name);

inline constexpr LONG ERROR_SHARING_VIOLATION = 32;

namespace platform {

using WallTime = std::chrono::system_clock::time_point;

// When the process of the handle started (10 ms resolution), or nullopt when
// it has ended already.
std::optional<WallTime> ProcessStartTime(HANDLE process);
// When a file was last written, or nullopt when it cannot be read.
std::optional<WallTime> FileWriteTime(LPCWSTR path);

// The start time field of /proc/<pid>/stat in clock ticks after boot. The
// command name may hold spaces and ')', so fields are counted from the last ')'.
std::optional<unsigned long long> ParseStatStartTicks(std::string_view stat);
// Field `field` of /proc/<pid>/stat as a number (14 and 15: user and system
// time in ticks; 22: the start time), counted so; none when it is no number.
std::optional<unsigned long long> ParseStatNumber(std::string_view stat, int field);
// Its state letter (field 3: R, S, D, T, Z...), or none.
std::optional<char> ParseStatState(std::string_view stat);
// A small file such as /proc's, read whole; false when it cannot be read or
// is empty.
bool ReadSmallFile(const std::string& path, std::string* text);

// The highest process id the system hands out (/proc/sys/kernel/pid_max,
// else the kernel's limit 4194304).
DWORD ProcessIdLimit();

// From here on a write to a pipe or socket whose reader has gone fails (EPIPE)
// rather than ending the process with SIGPIPE. A program calls it first in
// main: its rare lines on the output of whoever started it (a trace file that
// cannot be opened, a second start's refusal) must not end it, mid-download
// perhaps, once that reader is gone (`| tee` and Ctrl-C). Not for tools,
// which end with their reader (`velka-msg watch | head`); the programs start
// no process that would inherit it.
void IgnoreGoneReaders();

// The folder that holds the named mutex files, or empty when none is usable.
std::string MutexFolder();

// An exclusive lock on the file at `path` (made when missing), taken without
// waiting and held until the handle is closed or its holder ends. Unlike a
// named mutex it does not hang on the runtime folder, so it holds among
// processes that each have their own. Held by another process: null and
// ERROR_SHARING_VIOLATION; a file that cannot be made: null and its error.
HANDLE CreateLockFile(LPCWSTR path);

}
