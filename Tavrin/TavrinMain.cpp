#include "CECommonFiles/App/ProgramBus.h"
#include "Tavrin/TavrinDlg.h"
#include "Tavrin/TavrinGlobals.h"
#include "platform/afx/CWinApp.h"

int main(int argc, char** argv)
{
    MakeInstanceMutex();
#ifdef VELKA_HAS_BUS
    ConnectProgramToBus(g_pfnMainWindowTitled);
#endif
    return AfxWinMain(argc, argv);
}
