// The registered window messages the unit's programs exchange, each
// registered by its name before main and its id kept here. Ids differ per
// process; the bus carries the names.
//
//   received   WM_SH_VELKASHOW, WM_SH_VELKADISPLAY (from the shell)
//   broadcast  WM_VELKA_POPUP, WM_VELKA_LCDONOFF, WM_VELKA_SPKONOFF,
//              WM_VELKA_ILLUMINATION, WM_VELKA_AUXONOFF, VELKA_HR_VOLUP,
//              VELKA_HR_VOLDOWN, VELKA_HR_SEEKUP, VELKA_HR_SEEKDOWN,
//              VELKA_HR_NRW_ADOAUXKEY
//
// VelkaGUI uses all but VELKA_HR_VOLUP, VELKA_HR_VOLDOWN and
// VELKA_HR_NRW_ADOAUXKEY.
#pragma once

#include "platform/Types.h"

extern UINT WM_SH_VELKASHOW;
extern UINT WM_SH_VELKADISPLAY;
extern UINT WM_VELKA_POPUP;
extern UINT WM_VELKA_LCDONOFF;
extern UINT WM_VELKA_SPKONOFF;
extern UINT WM_VELKA_ILLUMINATION;
extern UINT VELKA_HR_VOLUP;
extern UINT VELKA_HR_VOLDOWN;
extern UINT VELKA_HR_SEEKUP;
extern UINT VELKA_HR_SEEKDOWN;
extern UINT VELKA_HR_NRW_ADOAUXKEY;
extern UINT WM_VELKA_AUXONOFF;
