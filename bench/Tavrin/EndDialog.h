// The end of a Tavrin dialog a benchmark ran modally on a thread of its own.
#pragma once

#include "Tavrin/BridgeDll.h"
#include "Tavrin/TavrinDlg.h"
#include "Tavrin/TavrinGlobals.h"
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "platform/File.h"

#include <filesystem>
#include <system_error>
#include <thread>

namespace velka::bench {

// Closes the dialog, stops its bridge and lets go of what the program keeps
// beyond it: the library, the artwork and the settings file.
inline void EndTavrinDialog(CTavrinDlg& dialog, std::thread& ui)
{
    if (ui.joinable()) {
        PostMessageW(dialog.m_hWnd, WM_CLOSE, 0, 0);
        ui.join();
    }
    dialog.StopBridge();
    g_BridgeDll.Free();
    g_DrawMain.FreeResources();
    std::error_code ignored;
    std::filesystem::remove(platform::NativePath(dialog.Settings().Path()), ignored);
}

}
