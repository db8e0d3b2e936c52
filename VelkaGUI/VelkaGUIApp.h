// The application object: InitInstance checks the single instance and runs
// the main dialog modally; the program ends when it closes.
#pragma once

#include "platform/afx/CWinApp.h"

#include <string>

// The folder of the process-id file and of the manager's "velka-manager.proc".
inline constexpr const char16_t* kVelkaFolder = u"\\ResidentFlash\\Ex\\Velka";

class CVelkaGUIApp : public CWinApp {
public:
    CVelkaGUIApp() = default;
    BOOL InitInstance() override;
    // Non-zero when a second start could wake no first instance.
    int ExitInstance() override { return m_nExitCode; }

private:
    int m_nExitCode { 0 };
};

// TRUE for the first instance (its process id written in
// "\ResidentFlash\Ex\Velka\<app name>.proc"); a second one wakes the first,
// or says in `unreached` why it could not.
BOOL CheckSingleInstance(std::string* unreached = nullptr);

// The instance mutex: made by main() (MakeInstanceMutex), not by the globals'
// construction, so test programs that link the program hold no lock.
void MakeInstanceMutex();
