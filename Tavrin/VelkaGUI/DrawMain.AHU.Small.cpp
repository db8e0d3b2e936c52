// The climate bar: set temperatures, fan, A/C, air intake, AUTO, DUAL and the
// air-flow icon on the 800x48 bar, all opaque copies.
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "CECommonFiles/UI/DigitCells.h"
#include "CECommonFiles/UI/DrawHelper.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "Tavrin/VelkaGUI/PaintConstants.h"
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

namespace {

enum ClimateBarBitmap : int {
    IDB_BAR_AC = 442,
    IDB_BAR_FAN = 443,
    IDB_BAR_AIRFLOW = 444,
    IDB_BAR_AIR_INTAKE = 446,
    IDB_BAR_AUTO_DUAL = 447,
    IDB_BAR_DRIVER_OFF = 448,
    IDB_BAR_PASSENGER_OFF = 449,
    IDB_BAR_SET_TEMP_DIGITS = 453,
    IDB_BAR_HI_LO = 454,
};

constexpr int kRecirculation = 2;
constexpr int kOutsideAirFrame = 0;
constexpr int kRecirculationFrame = 1;

}

void CDrawMain::DrawAHUBarAirflowMode(CDC* pDC)
{
    if (Misses(pDC, g_rcAHUBarAirflowMode))
        return;
    const int frame = AirflowFrame(m_pDisplayData->GetAHUStatusInfo()->AirFlowMode);
    DrawBitmapFrame(pDC, Bitmap(IDB_BAR_AIRFLOW), g_rcAHUBarAirflowMode, FrameSource(g_rcAHUBarAirflowMode, frame));
}

// Only beside a shown air-flow mode.
void CDrawMain::DrawAHUBarAirIntake(CDC* pDC)
{
    if (Misses(pDC, g_rcAHUBarAirIntake))
        return;
    const AHUStatusInfo status = *m_pDisplayData->GetAHUStatusInfo();
    if (AirflowFrame(status.AirFlowMode) == kAirflowEmptyFrame)
        return;
    const int frame = status.AirIntake == kRecirculation ? kRecirculationFrame : kOutsideAirFrame;
    DrawBitmapFrame(pDC, Bitmap(IDB_BAR_AIR_INTAKE), g_rcAHUBarAirIntake, FrameSource(g_rcAHUBarAirIntake, frame));
}

void CDrawMain::DrawAHUBarFanSpeed(CDC* pDC)
{
    if (Misses(pDC, g_rcAHUBarFanSpeed))
        return;
    const int speed = m_pDisplayData->GetAHUStatusInfo()->FanSpeed;
    if (speed < 0 || speed >= kFanLevels)
        return;
    DrawBitmapFrame(pDC, Bitmap(IDB_BAR_FAN), g_rcAHUBarFanSpeed, FrameSource(g_rcAHUBarFanSpeed, speed));
}

void CDrawMain::DrawAHUBarAC(CDC* pDC)
{
    if (Misses(pDC, g_rcAHUBarAC))
        return;
    if (m_pDisplayData->GetAHUStatusInfo()->ACOn == kLampOn)
        DrawBitmapFrame(pDC, Bitmap(IDB_BAR_AC), g_rcAHUBarAC);
}

void CDrawMain::DrawAHUBarAuto(CDC* pDC)
{
    if (Misses(pDC, g_rcAHUBarAuto))
        return;
    if (m_pDisplayData->GetAHUStatusInfo()->AutoOn == kLampOn)
        DrawBitmapFrame(pDC, Bitmap(IDB_BAR_AUTO_DUAL), g_rcAHUBarAuto, FrameSource(g_rcAHUBarAuto, kAutoFrame));
}

void CDrawMain::DrawAHUBarDual(CDC* pDC)
{
    if (Misses(pDC, g_rcAHUBarDual))
        return;
    if (m_pDisplayData->GetAHUStatusInfo()->DualOn == kLampOn)
        DrawBitmapFrame(pDC, Bitmap(IDB_BAR_AUTO_DUAL), g_rcAHUBarDual, FrameSource(g_rcAHUBarDual, kDualFrame));
}

// The bar's set point: [tens][units][.][tenths] or HIGH/LOW, all opaque.
void CDrawMain::DrawAHUBarSetPoint(CDC* pDC, const std::array<RECT, 4>& digits, const RECT& hiLo, double v, int flag)
{
    if (Misses(pDC, digits) && Misses(pDC, hiLo))
        return;
    int n = 0;
    CBitmap* sheet = Bitmap(IDB_BAR_SET_TEMP_DIGITS);
    const RECT& first = digits[0];
    switch (ClassifySetPoint(v, flag, &n)) {
    case SetPointLook::Digits:
        DrawBitmapFrame(pDC, sheet, digits[0], GlyphSource(first, n / 100));
        DrawBitmapFrame(pDC, sheet, digits[1], GlyphSource(first, n % 100 / 10));
        DrawBitmapFrame(pDC, sheet, digits[2], GlyphSource(first, kExtraGlyph));
        DrawBitmapFrame(pDC, sheet, digits[3], GlyphSource(first, n % 100 % 10));
        break;
    case SetPointLook::Low:
        DrawBitmapFrame(pDC, Bitmap(IDB_BAR_HI_LO), hiLo, FrameSource(hiLo, kLowFrame));
        break;
    case SetPointLook::High:
        DrawBitmapFrame(pDC, Bitmap(IDB_BAR_HI_LO), hiLo, FrameSource(hiLo, kHighFrame));
        break;
    case SetPointLook::None:
        break;
    }
}

void CDrawMain::DrawAHUBarDriverTemp(CDC* pDC)
{
    if (m_pDisplayData->GetAHUStatusInfo()->ClimateOn == kClimateOff) {
        DrawAHUBarDriverTempOff(pDC);
        return;
    }
    const AHUSetTempInfo set = *m_pDisplayData->GetAHUSetTempInfo();
    DrawAHUBarSetPoint(
        pDC, g_rcAHUBarDriverTempDigits, g_rcAHUBarDriverTempHiLo, set.LeftSetTemperature, set.SetTemperatureFlag);
}

void CDrawMain::DrawAHUBarPassengerTemp(CDC* pDC)
{
    if (m_pDisplayData->GetAHUStatusInfo()->ClimateOn == kClimateOff) {
        DrawAHUBarPassengerTempOff(pDC);
        return;
    }
    const AHUSetTempInfo set = *m_pDisplayData->GetAHUSetTempInfo();
    DrawAHUBarSetPoint(pDC, g_rcAHUBarPassengerTempDigits, g_rcAHUBarPassengerTempHiLo, set.RightSetTemperature,
        set.SetTemperatureFlag);
}

void CDrawMain::DrawAHUBarDriverTempOff(CDC* pDC)
{
    if (Misses(pDC, g_rcAHUBarDriverTempBack))
        return;
    DrawBitmapFrame(pDC, Bitmap(IDB_BAR_DRIVER_OFF), g_rcAHUBarDriverTempBack);
}

void CDrawMain::DrawAHUBarPassengerTempOff(CDC* pDC)
{
    if (Misses(pDC, g_rcAHUBarPassengerTempBack))
        return;
    DrawBitmapFrame(pDC, Bitmap(IDB_BAR_PASSENGER_OFF), g_rcAHUBarPassengerTempBack);
}

// What is not drawn keeps the bar's background.
void CDrawMain::DrawAHUBar(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData);
    if (!pDC || !m_pDisplayData)
        return;
    DrawAHUBarAirflowMode(pDC);
    DrawAHUBarAirIntake(pDC);
    if (m_pDisplayData->GetAHUStatusInfo()->ClimateOn == kClimateOn) {
        DrawAHUBarFanSpeed(pDC);
        DrawAHUBarAC(pDC);
        DrawAHUBarAuto(pDC);
        DrawAHUBarDual(pDC);
    }
    DrawAHUBarDriverTemp(pDC);
    DrawAHUBarPassengerTemp(pDC);
}
