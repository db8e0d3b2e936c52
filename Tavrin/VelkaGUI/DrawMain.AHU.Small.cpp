// The climate bar: set temperatures, fan, A/C, air intake, AUTO, DUAL and the
// air-flow icon on the 800x48 bar, all opaque copies.
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "CECommonFiles/UI/DrawHelper.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "platform/Trace.h"

void CDrawMain::InvalidateAHUBarAirflowMode() { Invalidate(g_rcAHUBarAirflowMode); }

void CDrawMain::InvalidateAHUBarFanSpeed() { Invalidate(g_rcAHUBarFanSpeed); }

void CDrawMain::InvalidateAHUBarAC() { Invalidate(g_rcAHUBarAC); }

void CDrawMain::InvalidateAHUBarAirIntake() { Invalidate(g_rcAHUBarAirIntake); }

void CDrawMain::InvalidateAHUBarAuto() { Invalidate(g_rcAHUBarAuto); }

void CDrawMain::InvalidateAHUBarDual() { Invalidate(g_rcAHUBarDual); }

void CDrawMain::InvalidateAHUBarDriverTemp()
{
    Invalidate(g_rcAHUBarDriverTempDigits);
    Invalidate(g_rcAHUBarDriverTempHiLo);
    Invalidate(g_rcAHUBarDriverTempBack);
}

void CDrawMain::InvalidateAHUBarPassengerTemp()
{
    Invalidate(g_rcAHUBarPassengerTempDigits);
    Invalidate(g_rcAHUBarPassengerTempHiLo);
    Invalidate(g_rcAHUBarPassengerTempBack);
}
