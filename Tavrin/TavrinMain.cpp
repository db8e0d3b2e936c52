#include "Tavrin/TavrinDlg.h"
#include "platform/afx/CWinApp.h"

#ifdef VELKA_HAS_BUS
#include "platform/bus/Bus.h"
#endif

int main(int argc, char** argv)
{
#ifdef VELKA_HAS_BUS
    // Found by its title ("VELKA") at once rather than at the bus's next refresh.
    g_pfnMainWindowTitled = [] { platform::bus::Refresh(); };
#endif
    return AfxWinMain(argc, argv);
}
