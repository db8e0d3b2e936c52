// The program's globals, built in one file (Tavrin.cpp) in this order and
// destroyed in the reverse order of those that have a destructor:
//
//    1 g_InstanceMutex          8 registered window messages (CECommonFiles/Ipc)
//    2 theApp                   9 g_K7422StringHistory, g_K7CANStringHistory
//    3 g_DisplayData           10 dialog rectangles (constants, Layout.h)
//    4 g_DrawMain              11 WM_FW_DNLD_PROGRESS, WM_FW_DNLD_MESSAGE
//    5 g_BridgeDll             12 stored head-unit records
//    6 g_K7CallbackTable       13 layout rectangles (constants, Layout.h)
//    7 g_StringDataStore
#pragma once

#include "CECommonFiles/App/NamedMutex.h"
#include "CECommonFiles/Ipc/RegisteredMessages.h"
#include "CEDLLCommonFiles/KAZNOK7Bridge.h"
#include "Tavrin/BridgeDll.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/TavrinApp.h"
#include "Tavrin/VelkaGUI/DrawMain.h"

#include <string>
#include <vector>

inline constexpr const char16_t* kInstanceMutexName = u"Global\\{3E69A401-2464-4d2d-AFA5-EF2DB0270FD1}";

// TRUE for the first instance (its process id written beside the
// executable), FALSE for a second one (after it has woken the first, or
// with the reason it could not in `unreached`).
BOOL CheckSingleInstance(std::string* unreached = nullptr);

// The instance mutex: made by main(), not by the globals' construction, so
// test programs that link the program hold no lock.
void MakeInstanceMutex();

extern CNamedMutex g_InstanceMutex;
extern CTavrinApp theApp;
extern CDisplayData g_DisplayData;
extern CDrawMain g_DrawMain;
extern CKAZNOK7DLL g_BridgeDll;
extern K7CallbackTable g_K7CallbackTable;
extern CStringDataStore g_StringDataStore;

extern UINT WM_FW_DNLD_PROGRESS;
extern UINT WM_FW_DNLD_MESSAGE;

// The globals with a lifetime, in the order they were built. With
// VELKA_TAVRIN_LIFETIME set, each is also reported on stderr as it is
// destroyed ("exit <name>"), since nothing else can watch the exit.
std::vector<std::string> GlobalConstructionOrder();
