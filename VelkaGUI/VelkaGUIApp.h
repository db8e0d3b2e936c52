// The application object: InitInstance checks the single instance and runs
// the main dialog modally; the program ends when it closes.
#pragma once

#include "platform/afx/CWinApp.h"

class CVelkaGUIApp : public CWinApp {
public:
    CVelkaGUIApp() = default;
    BOOL InitInstance() override;
};

// TRUE for the first instance (its process id written in
// "\ResidentFlash\Ex\Velka\<app name>.proc"); a second one wakes the first.
BOOL CheckSingleInstance();
