/*
 * Ends another process whose id was left in a file. ShutdownManagerProcess reads the first line,
 * has ManagerPidFromText turn it into an id, and passes a usable one with the file's write time to
 * CloseOrTerminateProcess. That function checks the process's age, asks its windows to close,
 * waits, and terminates it only when the time is used up. SendBounded carries WM_CLOSE to those
 * windows and, at the end, to the caller's window.
 */
#include "CECommonFiles/App/ManagerProcess.h"

#include "platform/File.h"
#include "platform/Sync.h"
#include "platform/Trace.h"
#include "platform/afx/CWinApp.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

BOOL (*g_pfnSendMessageTimeout)(HWND, UINT, WPARAM, LPARAM, UINT, LRESULT*) = nullptr;

namespace {

constexpr DWORD kShutdownDelay = 300;

BOOL SendBounded(HWND hwnd, UINT message, UINT timeout)
{
    LRESULT result = 0;
    if (g_pfnSendMessageTimeout)
        return g_pfnSendMessageTimeout(hwnd, message, 0, 0, timeout, &result);
    // Without a bus every window is this process's own, served at once.
    SendMessageW(hwnd, message, 0, 0);
    return TRUE;
}

struct WindowsOf {
    DWORD processId { 0 };
    std::vector<HWND> found;
};

// Only gathers handles and returns TRUE for each window so the enumeration reaches them all; the
// sends come later, under one deadline.
BOOL CollectWindowOf(HWND hwnd, LPARAM parameter)
{
    auto* search = reinterpret_cast<WindowsOf*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == search->processId)
        search->found.push_back(hwnd);
    return TRUE;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}

DWORD ManagerPidFromText(std::string_view text, std::size_t lineMax, DWORD ownPid, DWORD pidMax)
{
    // Read as C text: a NUL ends it.
    std::string_view line = text.substr(0, std::min(text.find('\n'), text.find('\0')));
    // Dropped before the length test, so a CRLF file does not lose one of its `lineMax`
    // characters.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // Measured before blanks are trimmed, so padding counts. An overlong line is refused, not cut,
    // since a cut number could name another process.
    if (line.size() > lineMax)
        return 0;
    // Text after these 15 characters is ignored: with `lineMax` 31, "1234", eleven blanks and an
    // "x" still give 1234.
    line = line.substr(0, kManagerDigitsUsed);
    while (!line.empty() && IsBlank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back()))
        line.remove_suffix(1);
    if (line.empty())
        return 0;
    // At most 15 digits: no overflow in 64 bits.
    unsigned long long value = 0;
    for (char c : line) {
        // A sign or an inner blank fails here too, so "-1" and "12 34" both give 0.
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value <= 1 || value > pidMax || value == ownPid)
        return 0;
    return static_cast<DWORD>(value);
}

int CloseOrTerminateProcess(DWORD processId, DWORD timeout, std::optional<platform::WallTime> startedBy)
{
    // One deadline covers the sends and the wait; the steady clock keeps it unaffected by changes
    // of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    // One handle for the check, the wait and the kill: it keeps naming the
    // process it was opened for.
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
    if (!process)
        return 0;
    if (startedBy) {
        const auto started = platform::ProcessStartTime(process);
        // A process younger than the file cannot be the one recorded: file written at 10:00,
        // process started at 10:05, so it is left alone. An unreadable start time counts the same
        // way.
        if (!started || *started > *startedBy) {
            Trace("MANAGER : process %lu started after the manager file was written; left alone.\r\n",
                static_cast<unsigned long>(processId));
            CloseHandle(process);
            return 0;
        }
    }
    WindowsOf search;
    search.processId = processId;
    EnumWindows(CollectWindowOf, reinterpret_cast<LPARAM>(&search));
    // Clamped at zero because a negative count cast to DWORD would become a very long wait.
    auto remaining = [&] {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return static_cast<DWORD>(std::max<long long>(left.count(), 0));
    };
    // A hung manager costs the time-out once, not once per window.
    for (HWND hwnd : search.found) {
        // With a time-out of 5000 ms, a first window that takes 3000 leaves at most 2000 for the
        // next.
        const DWORD left = remaining();
        if (left == 0)
            break;
        SendBounded(hwnd, WM_CLOSE, left);
    }
    int result = 0;
    // With nothing remaining this is a mere poll, which still reports 1 for a process that has
    // already ended.
    if (WaitForSingleObject(process, remaining()) == WAIT_OBJECT_0)
        result = 1;
    else if (TerminateProcess(process, 0))
        result = 2;
    CloseHandle(process);
    if (result == 2)
        AfxMessageBox(u"Velka Manager is killed.");
    else if (result == 0)
        Trace("MANAGER : the manager process %lu could not be ended.\r\n", static_cast<unsigned long>(processId));
    return result;
}

void ShutdownManagerProcess(const std::u16string& path, std::size_t lineMax)
{
    Sleep(kShutdownDelay);
    if (std::FILE* file = _wfopen(path.c_str(), u"rt+")) {
        const auto written = platform::FileWriteTime(path.c_str());
        // A longer line arrives cut to 63 characters, which still exceeds a `lineMax` of 31 or 15
        // and is refused; `lineMax` must stay below 63 for that.
        char line[64] {};
        const bool read = std::fgets(line, sizeof line, file) != nullptr;
        std::fclose(file);
        const DWORD pid
            = read ? ManagerPidFromText(line, lineMax, GetCurrentProcessId(), platform::ProcessIdLimit()) : 0;
        // Without the file's time a reused id could not be told apart.
        if (pid != 0 && written)
            CloseOrTerminateProcess(pid, kManagerCloseTimeout, written);
        // Removed whether or not an id was usable or its process ended, so the next start does not
        // act on it again.
        _wremove(path.c_str());
    }
    if (HWND caller = FindWindowW(nullptr, kCallerWindowTitle))
        SendBounded(caller, WM_CLOSE, kManagerCloseTimeout);
}
