#include "Tavrin/TavrinDlg.h"
#include "platform/afx/CWinApp.h"

#ifdef VELKA_HAS_BUS
#include "CECommonFiles/App/ManagerProcess.h"
#include "platform/bus/Bus.h"
#endif

int main(int argc, char** argv)
{
#ifdef VELKA_HAS_BUS
    // Found by its title ("VELKA") at once rather than at the bus's next refresh.
    g_pfnMainWindowTitled = [] { platform::bus::Refresh(); };
    // Of the fixed numbers, other processes send only WM_CLOSE and, from a
    // second instance, the wake-up; the registered messages travel by name.
    platform::bus::AllowFromPeers(WM_INSTANCE_ACTIVATE);
    // Another process's window may hang: sends to it give up in time.
    g_pfnSendMessageTimeout
        = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeout, LRESULT* result) -> BOOL {
        DWORD_PTR answer = 0;
        const BOOL sent = SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_NORMAL, timeout, &answer) != 0;
        *result = static_cast<LRESULT>(answer);
        return sent;
    };
#endif
    return AfxWinMain(argc, argv);
}
