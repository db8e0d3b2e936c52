#include "CECommonFiles/App/SingleInstance.h"

#include "CECommonFiles/Util/DecimalValue.h"
#include "platform/File.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/TraceTarget.h"
#include "platform/process/Process.h"
#include "platform/window/WindowHooks.h"

#include <cstdio>
#include <string>

BOOL ActivateInstanceWindow(HWND hwnd, LPARAM processId)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (static_cast<LPARAM>(owner) != processId)
        return TRUE;
    ShowWindow(hwnd, SW_SHOW);
    BringWindowToTop(hwnd);
    PostMessageW(hwnd, WM_INSTANCE_ACTIVATE, 0, 0);
    return FALSE;
}

namespace {

// A running program answers the bus at once; the wake-up waits no longer.
constexpr DWORD kWakeAnswerMs = 3000;

struct Wake {
    LPARAM processId;
    bool woken;
};

BOOL WakeInstanceWindow(HWND hwnd, LPARAM wake)
{
    auto* state = reinterpret_cast<Wake*>(wake);
    if (ActivateInstanceWindow(hwnd, state->processId))
        return TRUE;
    state->woken = true;
    return FALSE;
}

// Why the first instance, which holds the lock, cannot be woken; empty when
// its window was.
std::string WakeFirstInstance(const std::u16string& path)
{
    if (path.empty())
        return "the program's folder is unknown";
    const std::string name = platform::NativePath(path);
    std::string why;
    std::FILE* file = platform::OpenRegularFile(path, u"rb", &why);
    if (!file) {
        const bool kind = why == "missing" || why.rfind("a ", 0) == 0 || why.rfind("not ", 0) == 0;
        return name + (kind ? " is " + why : " cannot be read (" + why + ")");
    }
    LPARAM processId = -1;
    char line[64] {};
    if (std::fgets(line, sizeof line, file))
        processId = DecimalValue(line);
    std::fclose(file);
    const std::string id = std::to_string(processId) + " (" + name + ")";
    if (processId > 0) {
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processId));
        if (!process)
            return "process " + id + " is not running";
        CloseHandle(process);
        // Asked before its windows are: a stopped or hung first instance
        // would hold every call of the wake-up for the bus's whole time-out.
        const auto answer = platform::window::AskProcess(static_cast<DWORD>(processId), kWakeAnswerMs);
        if (answer == platform::window::ProcessAnswer::Silent)
            return "process " + id + " did not answer within " + std::to_string(kWakeAnswerMs / 1000) + " s";
        // Its windows would be refused as well and read as none.
        if (answer == platform::window::ProcessAnswer::Refused)
            return "process " + id + " cannot be asked: the message bus's policy refuses the question";
    }
    Wake wake { processId, false };
    EnumWindows(WakeInstanceWindow, reinterpret_cast<LPARAM>(&wake));
    if (wake.woken)
        return {};
    if (processId <= 0)
        return name + " holds no process id";
    return "process " + id + " has no window of the program";
}

}

BOOL CheckSingleInstance(CNamedMutex& mutex, const std::optional<std::u16string>& folder, const std::u16string& appName,
    std::string* unreached)
{
    const std::u16string path = folder ? *folder + u"\\" + appName + u".proc" : std::u16string();
    // The folder's lock is taken only by a start that is first in its runtime
    // folder; one that is not ends anyway.
    const bool first = !mutex.AlreadyExists() && (!folder || mutex.LockFolder(*folder));
    if (first) {
        // A file that cannot be written only costs a later second instance its wake-up.
        if (std::FILE* file = path.empty() ? nullptr : _wfopen(path.c_str(), u"wb")) {
            std::fprintf(file, "%d\r\n", static_cast<int>(GetCurrentProcessId()));
            std::fclose(file);
        }
        return TRUE;
    }
    const std::string why = WakeFirstInstance(path);
    if (!why.empty()) {
        const std::string line = platform::Utf16ToUtf8(appName)
            + " : another instance is running but cannot be woken: " + why + "; ending";
        Trace("%s\r\n", line.c_str());
        if (!platform::TraceGoesToStderr())
            std::fprintf(stderr, "%s\n", line.c_str());
    }
    if (unreached)
        *unreached = why;
    return FALSE;
}
