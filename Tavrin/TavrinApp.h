// The program's application object: InitInstance checks the single
// instance, sets the registry key and runs the main dialog.
#pragma once

#include "platform/afx/CWinApp.h"

class CTavrinApp : public CWinApp {
public:
    CTavrinApp() = default;
    BOOL InitInstance() override;
    // Non-zero when a second start could wake no first instance.
    int ExitInstance() override { return m_nExitCode; }

private:
    int m_nExitCode { 0 };
};
