// The application object, the single-instance mutex and the instance check.
// The registered messages are CECommonFiles/Ipc's, built before main.
#include "VelkaGUI/VelkaGUIApp.h"

#include "CECommonFiles/App/SingleInstance.h"
#include "CECommonFiles/CmdLine/CmdLine.h"
#include "VelkaGUI/VelkaGUIDlg.h"

namespace {

constexpr const char16_t* kVelkaInstanceMutexName = u"Global\\{3E69A401-2464-4d2d-AFA5-EF2DB0270FD5}";
// Given to the framework; nothing is stored under it.
constexpr const char16_t* kRegistryKeyName = u"Local AppWizard-Generated Applications";

}

CVelkaGUIApp theApp;
CNamedMutex g_VelkaInstanceMutex(kVelkaInstanceMutexName, CNamedMutex::EWhen::kLater);

void MakeInstanceMutex() { g_VelkaInstanceMutex.Create(); }

BOOL CheckSingleInstance(std::string* unreached)
{
    const CCmdLine commandLine;
    return CheckSingleInstance(g_VelkaInstanceMutex, std::u16string(kVelkaFolder), commandLine.GetAppName(), unreached);
}

BOOL CVelkaGUIApp::InitInstance()
{
    std::string unreached;
    if (!CheckSingleInstance(&unreached)) {
        m_nExitCode = unreached.empty() ? 0 : kUnreachedInstanceStatus;
        return FALSE;
    }
    SetRegistryKey(kRegistryKeyName);
    {
        CVelkaGUIDlg dialog;
        m_pMainWnd = &dialog;
        dialog.DoModal();
        m_pMainWnd = nullptr;
        dialog.Drawing().FreeResources();
    }
    return FALSE;
}
