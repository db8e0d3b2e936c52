#include "Tavrin/ModulePath.h"

#include "platform/process/Process.h"
#include "platform/process_info/ProcessInfo.h"

namespace {

constexpr DWORD kMaxPath = 260;

}

BOOL GetModuleDirectory(std::u16string* directory)
{
    char16_t path[kMaxPath] {};
    const DWORD length = GetModuleFileNameW(nullptr, path, kMaxPath);
    if (length == 0)
        return FALSE;
    std::u16string full(path, length);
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
