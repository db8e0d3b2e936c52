// The climate unit's records and the module's status, on the bridge's serial
// thread. Each changed field invalidates its place on the full screen and on
// the climate bar, so whichever is up is redrawn; only the show request
// brings the overlay up.
#include "Tavrin/TavrinDlg.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/TavrinGlobals.h"

#include <mutex>

namespace {

void InvalidateWholeClimate()
{
    CDrawMain& draw = g_DrawMain;
    draw.InvalidateAC();
    draw.InvalidateAirflowMode();
    draw.InvalidateFanSpeed();
    draw.InvalidateDual();
    draw.InvalidateAuto();
    draw.InvalidateDriverTemp();
    draw.InvalidatePassengerTemp();
    draw.InvalidateOutsideTemp();
    draw.InvalidateOutsideTempOnClock();
    draw.InvalidateAirClean();
    draw.InvalidateAHUBarAirflowMode();
    draw.InvalidateAHUBarFanSpeed();
    draw.InvalidateAHUBarAC();
    draw.InvalidateAHUBarAirIntake();
    draw.InvalidateAHUBarAuto();
    draw.InvalidateAHUBarDual();
    draw.InvalidateAHUBarDriverTemp();
    draw.InvalidateAHUBarPassengerTemp();
}

}

// Needs only the library: voltage and illumination follow any module.
void CTavrinDlg::OnModuleStatusInfo(const ModuleStatusInfo* record)
{
    if (!record || !g_BridgeDll.IsLoaded())
        return;
    bool broadcast = false;
    int on = 0;
    {
        std::lock_guard lock(CDisplayData::DataLock());
        const ModuleStatusInfo old = g_ModuleStatusInfo;
        g_ModuleStatusInfo = *record;
        const ModuleStatusInfo& now = g_ModuleStatusInfo;
        if (now.Voltage != old.Voltage) {
            g_DrawMain.InvalidateVoltage();
            g_DrawMain.InvalidateVoltageOnClock();
        }
        on = now.IlluminationOn;
        // A change of the level alone sends the unchanged on state again.
        broadcast = now.IlluminationLevel != old.IlluminationLevel || on != old.IlluminationOn;
    }
    if (broadcast)
        BroadcastIllumination(on);
}

void CTavrinDlg::OnAHUSetTempInfo(const AHUSetTempInfo* record)
{
    if (!record || !BridgeGatesOpen())
        return;
    std::lock_guard lock(CDisplayData::DataLock());
    const AHUSetTempInfo old = g_AHUSetTempInfo;
    g_AHUSetTempInfo = *record;
    if (g_AHUSetTempInfo.LeftSetTemperature != old.LeftSetTemperature) {
        g_DrawMain.InvalidateDriverTemp();
        g_DrawMain.InvalidateAHUBarDriverTemp();
    }
    if (g_AHUSetTempInfo.RightSetTemperature != old.RightSetTemperature) {
        g_DrawMain.InvalidatePassengerTemp();
        g_DrawMain.InvalidateAHUBarPassengerTemp();
    }
}

void CTavrinDlg::OnAHUStatusInfo(const AHUStatusInfo* record)
{
    if (!record || !BridgeGatesOpen())
        return;
    std::lock_guard lock(CDisplayData::DataLock());
    const AHUStatusInfo old = g_AHUStatusInfo;
    g_AHUStatusInfo = *record;
    const AHUStatusInfo& now = g_AHUStatusInfo;
    CDrawMain& draw = g_DrawMain;
    if (now.ACOn != old.ACOn) {
        draw.InvalidateAC();
        draw.InvalidateAHUBarAC();
    }
    if (now.AirFlowMode != old.AirFlowMode) {
        draw.InvalidateAirflowMode();
        draw.InvalidateAHUBarAirflowMode();
    }
    if (now.FanSpeed != old.FanSpeed) {
        draw.InvalidateFanSpeed();
        draw.InvalidateAHUBarFanSpeed();
    }
    if (now.DualOn != old.DualOn) {
        draw.InvalidateDual();
        draw.InvalidateAHUBarDual();
    }
    // The full screen shows no intake icon.
    if (now.AirIntake != old.AirIntake)
        draw.InvalidateAHUBarAirIntake();
    if (now.AutoOn != old.AutoOn) {
        draw.InvalidateAuto();
        draw.InvalidateAHUBarAuto();
    }
    if (now.AirClean != old.AirClean)
        draw.InvalidateAirClean();
    if (now.ClimateOn != old.ClimateOn || now.StatusFlag != old.StatusFlag)
        InvalidateWholeClimate();
}

// The climate unit's clock is not shown: nothing is kept.
void CTavrinDlg::OnAHUCurrentTime(const AHUCurrentTime* record)
{
    if (!record || !BridgeGatesOpen())
        return;
}

void CTavrinDlg::OnAHUExternaltempInfo(const AHUExternaltempInfo* record)
{
    if (!record || !BridgeGatesOpen())
        return;
    std::lock_guard lock(CDisplayData::DataLock());
    const int old = g_AHUExternaltempInfo.OutsideTemperature;
    g_AHUExternaltempInfo = *record;
    if (g_AHUExternaltempInfo.OutsideTemperature != old) {
        g_DrawMain.InvalidateOutsideTemp();
        g_DrawMain.InvalidateOutsideTempOnClock();
    }
}

// No record and no gates: a module that is never accepted can still raise
// the climate bar.
void CTavrinDlg::OnAHUShowRequest()
{
    if (m_nDisplayType == DISPLAY_FULL)
        ShowFull(0);
    else
        ShowAHUBar(0);
    UpdateAutoHideForMode(g_DisplayData.GetAudioMode());
}

void CTavrinDlg::OnAHUModeInfo(const AHUModeInfo* record)
{
    if (!record || !BridgeGatesOpen())
        return;
    std::lock_guard lock(CDisplayData::DataLock());
    const int old = g_AHUModeInfo.AHUDisplayMode;
    g_AHUModeInfo = *record;
    if (g_AHUModeInfo.AHUDisplayMode != old)
        InvalidateWholeClimate();
}
