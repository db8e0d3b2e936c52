// The application object: InitInstance checks the single instance and runs
// the main dialog modally; the program ends when it closes.
#pragma once

#include "platform/afx/CWinApp.h"

// The folder of the process-id file and of the manager's "velka-manager.proc".
inline constexpr const char16_t* kVelkaFolder = u"\\ResidentFlash\\Ex\\Velka";

class CVelkaGUIApp : public CWinApp {
public:
    CVelkaGUIApp() = default;
    BOOL InitInstance() override;
};

// TRUE for the first instance (its process id written in
// "\ResidentFlash\Ex\Velka\<app name>.proc"); a second one wakes the first.
BOOL CheckSingleInstance();
