#include "CECommonFiles/App/SingleInstance.h"

#include "CECommonFiles/Util/DecimalValue.h"
#include "platform/File.h"
#include "platform/Sync.h"

#include <cstdio>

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

BOOL CheckSingleInstance(CNamedMutex& mutex, const std::optional<std::u16string>& folder, const std::u16string& appName)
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
    LPARAM processId = -1;
    if (std::FILE* file = path.empty() ? nullptr : _wfopen(path.c_str(), u"rb")) {
        char line[64] {};
        if (std::fgets(line, sizeof line, file))
            processId = DecimalValue(line);
        std::fclose(file);
        EnumWindows(ActivateInstanceWindow, processId);
    }
    return FALSE;
}
