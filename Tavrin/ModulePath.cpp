/*
 * Finds the directory the program runs from and builds the names of files beside the executable. A
 * process-wide override, guarded by its own mutex, is consulted first; without one the directory
 * is cut from the module's file name.
 */
#include "Tavrin/ModulePath.h"

#include "platform/process/Process.h"
#include "platform/process_info/ProcessInfo.h"

#include <mutex>
#include <optional>

namespace {

constexpr DWORD kMaxPath = 260;

std::mutex g_overrideLock;
std::optional<std::u16string> g_override;

}

void SetModuleDirectoryForTests(const std::u16string* directory)
{
    std::lock_guard lock(g_overrideLock);
    if (directory)
        g_override = *directory;
    else
        g_override.reset();
}

BOOL GetModuleDirectory(std::u16string* directory)
{
    {
        std::lock_guard lock(g_overrideLock);
        if (g_override) {
            *directory = *g_override;
            return TRUE;
        }
    }
    char16_t path[kMaxPath] {};
    const DWORD length = GetModuleFileNameW(nullptr, path, kMaxPath);
    if (length == 0)
        return FALSE;
    std::u16string full(path, length);
    // "D:\Navi\Tavrin.exe" gives "D:\Navi": the last backslash goes too, so ProgramFilePath puts
    // one back.
    const auto slash = full.rfind(u'\\');
    *directory = slash == std::u16string::npos ? std::u16string() : full.substr(0, slash);
    return TRUE;
}

std::u16string ProgramFilePath(const char16_t* extension)
{
    std::u16string directory;
    if (!GetModuleDirectory(&directory))
        return {};
    return directory + u"\\" + platform::GetApplicationName() + extension;
}
