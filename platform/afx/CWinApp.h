// The application object and the program entry.
//
// A program defines one global object of a class derived from CWinApp. The
// entry (AfxWinMain, called from main) starts the display, installs the close
// signals, runs InitInstance and, when that returns TRUE, the message loop.
// SIGTERM and SIGINT post WM_CLOSE to the main window; a second one ends the
// process at once.
#pragma once

#include "platform/afx/CWnd.h"

#include <string>

class CWinApp {
public:
    explicit CWinApp(LPCWSTR appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // FALSE ends the program (a dialog program runs its dialog in here).
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message loop until WM_QUIT; returns ExitInstance's result.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);

    // The profile location; recorded only, nothing is stored there.
    void SetRegistryKey(LPCWSTR key);
    const std::u16string& RegistryKey() const { return m_registryKey; }

    CWnd* m_pMainWnd { nullptr };
    // The executable's name without extension unless given to the constructor.
    std::u16string m_appName;
    const char16_t* m_pszAppName { nullptr };

private:
    std::u16string m_registryKey;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK);

// Runs a queued message through the PreTranslateMessage chain: the windows
// from its target up, then the main window when the target lies outside it.
BOOL AfxPreTranslateMessage(MSG* msg);

// The program entry; main() of a framework program calls it.
int AfxWinMain(int argc, char** argv);
