#include "CECommonFiles/App/ProgramBus.h"
#include "VelkaGUI/VelkaGUIApp.h"
#include "VelkaGUI/VelkaGUIDlg.h"
#include "platform/afx/CWinApp.h"
#include "platform/process/Process.h"

int main(int argc, char** argv)
{
    platform::IgnoreGoneReaders();
    MakeInstanceMutex();
#ifdef VELKA_HAS_BUS
    ConnectProgramToBus(g_pfnVelkaWindowTitled);
#endif
    return AfxWinMain(argc, argv);
}
