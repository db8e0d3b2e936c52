// The settings file loaded from any bytes: whatever is on disk, Load ends,
// keeps the fourth value at 0 or 1 and the bar flag at 0 or 1, and a save
// then writes four well-formed lines.
#include "Tavrin/SettingsFile.h"
#include "fuzz/support/ScratchFolder.h"
#include "platform/Text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The file is written three times a run, in a folder of its own removed at exit.
std::string ScratchPath()
{
    static const velka::fuzz::ScratchFolder folder("velka-settings-fuzz");
    return folder.Path() + "/settings.cfg";
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = ScratchPath();
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    CSettingsFile settings;
    settings.SetPath(platform::Utf8ToUtf16(path));
    settings.Load();
    if (settings.GetValue4() < 0 || settings.GetValue4() > 1 || settings.GetBarAtTop() < 0
        || settings.GetBarAtTop() > 1)
        std::abort();
    settings.Save();
    CSettingsFile again;
    again.SetPath(platform::Utf8ToUtf16(path));
    if (!again.Load() || again.GetAutoHide() != settings.GetAutoHide() || again.GetValue3() != settings.GetValue3())
        std::abort();
    std::remove(path.c_str());
    return 0;
}
