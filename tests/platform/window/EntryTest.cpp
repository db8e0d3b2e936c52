// The program entry: InitInstance runs, the main dialog is the main window,
// and SIGTERM ends it as a close would.
#include "platform/afx/CDialog.h"
#include "platform/afx/CWinApp.h"
#include "platform/window/Display.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TestSupport.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

constexpr UINT kMainTemplate = 102;

class MainDialog : public CDialog {
public:
    MainDialog()
        : CDialog(kMainTemplate)
    {
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        std::raise(SIGTERM); // as `kill -TERM` would, once the loop runs
        return TRUE;
    }
};

class EntryApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        ++initialised;
        SetRegistryKey(u"Local AppWizard-Generated Applications");
        RegisterDialogTemplate(
            DialogTemplate { kMainTemplate, WS_POPUP | WS_VISIBLE, 0, 0, 470, 395, u"VELKA", u"MS Sans Serif", 8, {} });
        MainDialog dialog;
        m_pMainWnd = &dialog;
        result = dialog.DoModal();
        m_pMainWnd = nullptr;
        return FALSE;
    }
    int ExitInstance() override { return 7; }
    int initialised { 0 };
    INT_PTR result { 0 };
};

EntryApp theApp;

TEST(Entry, RunsInitInstanceAndSigtermClosesTheMainDialog)
{
    auto folder = std::filesystem::temp_directory_path() / ("ve-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const velka::test::ScopedEnv runtime("XDG_RUNTIME_DIR", folder.string());
    char name[] = "/opt/velka/Tavrin.exe";
    char* argv[] = { name, nullptr };

    EXPECT_EQ(AfxWinMain(1, argv), 7); // InitInstance said FALSE: ExitInstance's result
    EXPECT_EQ(theApp.initialised, 1);
    EXPECT_EQ(theApp.result, IDCANCEL);
    EXPECT_EQ(theApp.m_appName, u"Tavrin");
    EXPECT_EQ(theApp.RegistryKey(), u"Local AppWizard-Generated Applications");
    EXPECT_EQ(platform::display::Active(), platform::display::Backend::None); // stopped on the way out
    std::filesystem::remove_all(folder);
}

}
