// What a program's main sets up when a message bus links the unit's
// processes: its window published as soon as it has a title, the fixed
// message numbers peers may send, and time-limited sends to their windows.
#pragma once

#ifdef VELKA_HAS_BUS
#include "CECommonFiles/App/ManagerProcess.h"
#include "CECommonFiles/App/SingleInstance.h"
#include "platform/bus/Bus.h"

// `windowTitled` is the program's hook called once its main window has a title.
inline void ConnectProgramToBus(void (*&windowTitled)())
{
    // Found by its title ("VELKA") at once rather than at the bus's next refresh.
    windowTitled = [] { platform::bus::Refresh(); };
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
}
#endif
