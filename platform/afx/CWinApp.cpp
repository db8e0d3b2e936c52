/*
 * Keeps the application object and runs its message loop. The first CWinApp constructed becomes
 * g_app, through which the free functions find the main window and the name. Run offers each
 * message to PreTranslateMessage before it is translated and dispatched.
 */
#include "platform/afx/CWinApp.h"
#include "platform/Trace.h"
#include "platform/window/WindowHooks.h"

namespace {

CWinApp* g_app = nullptr;

}

CWinApp::CWinApp(LPCWSTR appName)
{
    if (appName)
        m_appName = appName;
    // Points into m_appName's own buffer, so it must be set again whenever m_appName changes.
    m_pszAppName = m_appName.c_str();
    if (g_app)
        Trace("AFX : a second application object is ignored\r\n");
    else
        g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

BOOL CWinApp::PreTranslateMessage(MSG* msg) { return AfxPreTranslateMessage(msg); }

int CWinApp::Run()
{
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        if (!PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    ExitInstance();
    return static_cast<int>(msg.wParam);
}

void CWinApp::SetRegistryKey(LPCWSTR key) { m_registryKey = key ? key : u""; }

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

int AfxMessageBox(LPCWSTR text, UINT type)
{
    CWnd* main = AfxGetMainWnd();
    return MessageBoxW(main ? main->m_hWnd : nullptr, text, g_app ? g_app->m_pszAppName : u"", type);
}

BOOL AfxPreTranslateMessage(MSG* msg)
{
    CWnd* main = AfxGetMainWnd();
    HWND mainHwnd = main ? main->m_hWnd : nullptr;
    if (CWnd::WalkPreTranslateTree(mainHwnd, msg))
        return TRUE;
    if (!mainHwnd || msg->hwnd == mainHwnd)
        return FALSE;
    // A message for another top-level window is offered to the main window too.
    HWND top = msg->hwnd;
    // Climbs to the top-level window to learn whether the walk above already asked the main
    // window. A message without a window leaves top null and is offered as well.
    while (top && GetParent(top))
        top = GetParent(top);
    return top != mainHwnd && main->PreTranslateMessage(msg);
}
