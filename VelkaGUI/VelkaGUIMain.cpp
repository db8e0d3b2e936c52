#include "CECommonFiles/App/ProgramBus.h"
#include "VelkaGUI/VelkaGUIApp.h"
#include "VelkaGUI/VelkaGUIDlg.h"
#include "platform/afx/CWinApp.h"

int main(int argc, char** argv)
{
    MakeInstanceMutex();
#ifdef VELKA_HAS_BUS
    ConnectProgramToBus(g_pfnVelkaWindowTitled);
#endif
    return AfxWinMain(argc, argv);
}
