/*
 * Registers the shared message names during static initialization and keeps the returned ids in
 * globals. Definitions within one source file initialize from top to bottom, which fixes the
 * registration order. A static initializer in another source file may run earlier and still read
 * an id as 0.
 */
#include "CECommonFiles/Ipc/RegisteredMessages.h"

#include "platform/window/Window.h"

namespace {

UINT Register(const char16_t* name) { return RegisterWindowMessageW(name); }

}

// In this order, as the programs register them.
UINT WM_SH_VELKASHOW = Register(u"WM_SH_VELKASHOW");
UINT WM_SH_VELKADISPLAY = Register(u"WM_SH_VELKADISPLAY");
UINT WM_VELKA_POPUP = Register(u"WM_VELKA_POPUP");
UINT WM_VELKA_LCDONOFF = Register(u"WM_VELKA_LCDONOFF");
UINT WM_VELKA_SPKONOFF = Register(u"WM_VELKA_SPKONOFF");
UINT WM_VELKA_ILLUMINATION = Register(u"WM_VELKA_ILLUMINATION");
UINT VELKA_HR_VOLUP = Register(u"VELKA_HR_VOLUP");
UINT VELKA_HR_VOLDOWN = Register(u"VELKA_HR_VOLDOWN");
UINT VELKA_HR_SEEKUP = Register(u"VELKA_HR_SEEKUP");
UINT VELKA_HR_SEEKDOWN = Register(u"VELKA_HR_SEEKDOWN");
UINT VELKA_HR_NRW_ADOAUXKEY = Register(u"VELKA_HR_NRW_ADOAUXKEY");
UINT WM_VELKA_AUXONOFF = Register(u"WM_VELKA_AUXONOFF");
