// The climate layer of the full screen: outside temperature, supply voltage,
// air-flow icon, fan graphs, lamps and the two set temperatures.
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "CECommonFiles/UI/DrawHelper.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "platform/Trace.h"

void CDrawMain::InvalidateOutsideTemp() { Invalidate(g_rcOutsideTempDigits); }

void CDrawMain::InvalidateOutsideTempOnClock()
{
    Invalidate(g_rcOutsideTempDigitsOnClock);
    Invalidate(g_rcOutsideTempUnitOnClock);
}

void CDrawMain::InvalidateVoltage() { Invalidate(g_rcVoltageDigits); }

void CDrawMain::InvalidateVoltageOnClock() { Invalidate(g_rcVoltageDigitsOnClock); }

void CDrawMain::InvalidateDriverTemp()
{
    Invalidate(g_rcDriverTempDigits);
    Invalidate(g_rcDriverTempHiLo);
    Invalidate(g_rcDriverTempBack);
    Invalidate(g_rcDriverTempUnit);
}

void CDrawMain::InvalidatePassengerTemp()
{
    Invalidate(g_rcPassengerTempDigits);
    Invalidate(g_rcPassengerTempHiLo);
    Invalidate(g_rcPassengerTempBack);
    Invalidate(g_rcPassengerTempUnit);
}

void CDrawMain::InvalidateFanSpeed()
{
    Invalidate(g_rcFanSpeedLeft);
    Invalidate(g_rcFanSpeedRight);
}

void CDrawMain::InvalidateAirflowMode() { Invalidate(g_rcAirflowMode); }

void CDrawMain::InvalidateAC() { Invalidate(g_rcACLamp); }

void CDrawMain::InvalidateAuto() { Invalidate(g_rcAutoLamp); }

void CDrawMain::InvalidateDual() { Invalidate(g_rcDualLamp); }

void CDrawMain::InvalidateAirClean() { Invalidate(g_rcAirCleanLamp); }
