// The program entry of framework programs.
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/afx/CWinApp.h"
#include "platform/window/Display.h"

#include <filesystem>

namespace {

std::u16string NameFromPath(const char* path)
{
    if (!path || !*path)
        return u"app";
    return platform::Utf8ToUtf16(std::filesystem::path(path).stem().string());
}

}

int AfxWinMain(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    if (!app) {
        Trace("AFX : no application object\r\n");
        return 1;
    }
    if (app->m_appName.empty()) {
        app->m_appName = NameFromPath(argc > 0 ? argv[0] : nullptr);
        app->m_pszAppName = app->m_appName.c_str();
    }
    platform::display::Start();
    int result = 0;
    if (app->InitInstance())
        result = app->Run();
    else
        result = app->ExitInstance();
    platform::display::Stop();
    return result;
}
