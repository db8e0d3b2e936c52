#include "CECommonFiles/App/ProgramBus.h"
#include "Tavrin/TavrinDlg.h"
#include "Tavrin/TavrinGlobals.h"
#include "platform/afx/CWinApp.h"
#include "platform/process/Process.h"

int main(int argc, char** argv)
{
    platform::IgnoreGoneReaders();
    MakeInstanceMutex();
#ifdef VELKA_HAS_BUS
    ConnectProgramToBus(g_pfnMainWindowTitled);
#endif
    return AfxWinMain(argc, argv);
}
