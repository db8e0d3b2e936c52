// The climate layer of the full screen: outside temperature, supply voltage,
// air-flow icon, fan graphs, lamps and the two set temperatures.
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "CECommonFiles/UI/DigitCells.h"
#include "CECommonFiles/UI/DrawHelper.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "Tavrin/VelkaGUI/PaintConstants.h"
#include "platform/Trace.h"

// Marks the climate fields of the screen for repainting and paints them from the display records.
// The Invalidate methods only mark rectangles, and the pixels change later, when DrawAHU runs its
// painters. DrawAHU chooses the clock or the normal places for temperature and voltage by the
// audio mode, and each painter then fetches its own value through m_pDisplayData. The painters
// here do not test that pointer themselves, so they rely on the check at the top of DrawAHU.
// Numbers are put together cell by cell from glyph sheets, and values outside the handled ranges
// leave their cells undrawn.
void CDrawMain::InvalidateOutsideTemp() { Invalidate(g_rcOutsideTempDigits); }

// The clock screen has its own places for this reading, so this pair has to match the rectangles
// that DrawOutsideTempOnClock passes on.
void CDrawMain::InvalidateOutsideTempOnClock()
{
    Invalidate(g_rcOutsideTempDigitsOnClock);
    Invalidate(g_rcOutsideTempUnitOnClock);
}

void CDrawMain::InvalidateVoltage() { Invalidate(g_rcVoltageDigits); }

void CDrawMain::InvalidateVoltageOnClock() { Invalidate(g_rcVoltageDigitsOnClock); }

// A set point can appear as digits with a unit, as HIGH or LOW, or as the off patch. All four
// places are marked because a change from one look to another must also clear what the old look
// left behind.
void CDrawMain::InvalidateDriverTemp()
{
    Invalidate(g_rcDriverTempDigits);
    Invalidate(g_rcDriverTempHiLo);
    Invalidate(g_rcDriverTempBack);
    Invalidate(g_rcDriverTempUnit);
}

// The passenger side has the same four looks as the driver side, so a place added to its painting
// must be added here as well.
void CDrawMain::InvalidatePassengerTemp()
{
    Invalidate(g_rcPassengerTempDigits);
    Invalidate(g_rcPassengerTempHiLo);
    Invalidate(g_rcPassengerTempBack);
    Invalidate(g_rcPassengerTempUnit);
}

// Both halves are marked together because DrawFanSpeed paints them from one speed value.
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

namespace {

// Resource numbers handed to Bitmap. The auto and dual lamps share one sheet and differ by frame,
// and both set points share the digit and unit sheets. The fan halves, the off patches and the
// HIGH/LOW sheets exist once per side.
enum ClimateBitmap : int {
    IDB_FAN_LEFT = 274,
    IDB_FAN_RIGHT = 275,
    IDB_AIRFLOW = 276,
    IDB_AC_LAMP = 277,
    IDB_AUTO_DUAL_LAMPS = 278,
    IDB_AIR_CLEAN_LAMPS = 279,
    IDB_DRIVER_TEMP_OFF = 282,
    IDB_PASSENGER_TEMP_OFF = 283,
    IDB_SET_TEMP_DIGITS = 344,
    IDB_OUTSIDE_TEMP_DIGITS = 345,
    IDB_VOLTAGE_DIGITS = 347,
    IDB_DRIVER_HI_LO = 430,
    IDB_PASSENGER_HI_LO = 431,
    IDB_SET_TEMP_UNIT = 432,
    IDB_OUTSIDE_TEMP_UNIT = 433,
};

// Air-flow modes 1..6 in the sheet's frame order; anything else the empty frame.
constexpr int kAirflowFrames[] = { 0, 2, 1, 3, 4, 5 };
constexpr int kAirCleanBlankFrame = 0;

}

int CDrawMain::AirflowFrame(int mode)
{
    // The bound comes from the table itself, so adding a mode to the table widens the accepted
    // range with it.
    if (mode < 1 || mode > static_cast<int>(std::size(kAirflowFrames)))
        return kAirflowEmptyFrame;
    // Modes count from 1 and the table from 0. Mode 2 reads entry 1 and gives frame 2, while mode
    // 3 reads entry 2 and gives frame 1.
    return kAirflowFrames[mode - 1];
}

// Outside temperature, -99..99 whole degrees, over three cells:
//   [sign or tens][tens or sign][units]; the unit is always drawn.
void CDrawMain::DrawOutsideTempIn(CDC* pDC, const std::array<RECT, 3>& digits, const RECT& unit)
{
    // The method gives up only when both the digits and the unit are missed; if either is touched,
    // both are painted.
    if (Misses(pDC, digits) && Misses(pDC, unit))
        return;
    const int t = m_pDisplayData->GetAHUExternaltempInfo()->OutsideTemperature;
    CBitmap* sheet = Bitmap(IDB_OUTSIDE_TEMP_DIGITS);
    // Glyph offsets are derived from the first cell, whichever cell is being painted.
    const RECT& first = digits[0];
    // The four ranges do not overlap, and a reading beyond 99 degrees either way matches none of
    // them, so only the unit appears.
    if (t >= 0 && t <= 9) {
        DrawSpriteFrame(pDC, sheet, digits[2], GlyphSource(first, t));
    } else if (t >= 10 && t <= 99) {
        DrawSpriteFrame(pDC, sheet, digits[1], GlyphSource(first, t / 10));
        DrawSpriteFrame(pDC, sheet, digits[2], GlyphSource(first, t % 10));
    } else if (t >= -9 && t <= -1) {
        // The sign moves next to a single digit: -5 leaves the first cell empty, puts the sign in
        // the second and 5 in the third.
        DrawSpriteFrame(pDC, sheet, digits[1], GlyphSource(first, kExtraGlyph));
        DrawSpriteFrame(pDC, sheet, digits[2], GlyphSource(first, -t));
    } else if (t >= -99 && t <= -10) {
        DrawSpriteFrame(pDC, sheet, digits[0], GlyphSource(first, kExtraGlyph));
        // The minus binds before the division, so the digits come from a positive number: -15
        // gives 15 / 10 = 1 and 15 % 10 = 5.
        DrawSpriteFrame(pDC, sheet, digits[1], GlyphSource(first, -t / 10));
        DrawSpriteFrame(pDC, sheet, digits[2], GlyphSource(first, -t % 10));
    }
    DrawBitmapFrame(pDC, Bitmap(IDB_OUTSIDE_TEMP_UNIT), unit);
}

void CDrawMain::DrawOutsideTemp(CDC* pDC) { DrawOutsideTempIn(pDC, g_rcOutsideTempDigits, g_rcOutsideTempUnit); }

void CDrawMain::DrawOutsideTempOnClock(CDC* pDC)
{
    DrawOutsideTempIn(pDC, g_rcOutsideTempDigitsOnClock, g_rcOutsideTempUnitOnClock);
}

// Voltage over four cells [tens][units][.][tenths]. The tenths are taken only
// inside the ranges, so NaN, infinities and huge values draw nothing instead
// of converting out of range.
void CDrawMain::DrawVoltageIn(CDC* pDC, const std::array<RECT, 4>& digits)
{
    if (Misses(pDC, digits))
        return;
    const double v = m_pDisplayData->GetModuleStatusInfo()->Voltage;
    CBitmap* sheet = Bitmap(IDB_VOLTAGE_DIGITS);
    const RECT& first = digits[0];
    if (v >= 0.0 && v <= 9.9) {
        // The cast cuts off instead of rounding: 8.25 becomes 82 and shows as 8.2, with the tens
        // cell left empty.
        const int n = static_cast<int>(v * 10.0);
        DrawSpriteFrame(pDC, sheet, digits[1], GlyphSource(first, n / 10));
        DrawSpriteFrame(pDC, sheet, digits[2], GlyphSource(first, kExtraGlyph));
        DrawSpriteFrame(pDC, sheet, digits[3], GlyphSource(first, n % 10));
    } else if (v >= 10.0 && v <= 99.9) {
        // Three digits are split here: 13.75 becomes 137, which gives 137 / 100 = 1, then 37 / 10
        // = 3, and 7 after the point.
        const int n = static_cast<int>(v * 10.0);
        DrawSpriteFrame(pDC, sheet, digits[0], GlyphSource(first, n / 100));
        DrawSpriteFrame(pDC, sheet, digits[1], GlyphSource(first, n % 100 / 10));
        DrawSpriteFrame(pDC, sheet, digits[2], GlyphSource(first, kExtraGlyph));
        DrawSpriteFrame(pDC, sheet, digits[3], GlyphSource(first, n % 100 % 10));
    }
}

// The audio screen's volume bar lies over this place while it is up.
void CDrawMain::DrawVoltage(CDC* pDC)
{
    if (m_pDisplayData->GetAudioNormalInfo()->Indicator0 == 1)
        return;
    DrawVoltageIn(pDC, g_rcVoltageDigits);
}

// The clock places are painted without the volume bar test that DrawVoltage makes.
void CDrawMain::DrawVoltageOnClock(CDC* pDC) { DrawVoltageIn(pDC, g_rcVoltageDigitsOnClock); }

void CDrawMain::DrawAirflowMode(CDC* pDC)
{
    if (Misses(pDC, g_rcAirflowMode))
        return;
    const int mode = m_pDisplayData->GetAHUStatusInfo()->AirFlowMode;
    // An unknown mode still paints, because AirflowFrame turns it into the empty frame.
    DrawSpriteFrame(pDC, Bitmap(IDB_AIRFLOW), g_rcAirflowMode, FrameSource(g_rcAirflowMode, AirflowFrame(mode)));
}

void CDrawMain::DrawFanSpeed(CDC* pDC)
{
    if (Misses(pDC, g_rcFanSpeedLeft) && Misses(pDC, g_rcFanSpeedRight))
        return;
    const int speed = m_pDisplayData->GetAHUStatusInfo()->FanSpeed;
    // The speed is used directly as a frame number, so one outside 0..kFanLevels - 1 must not
    // reach FrameSource.
    if (speed < 0 || speed >= kFanLevels)
        return;
    DrawBitmapFrame(pDC, Bitmap(IDB_FAN_LEFT), g_rcFanSpeedLeft, FrameSource(g_rcFanSpeedLeft, speed));
    DrawBitmapFrame(pDC, Bitmap(IDB_FAN_RIGHT), g_rcFanSpeedRight, FrameSource(g_rcFanSpeedRight, speed));
}

void CDrawMain::DrawACLamp(CDC* pDC)
{
    if (Misses(pDC, g_rcACLamp))
        return;
    // An unlit lamp paints nothing, so whatever lies beneath it stays visible. The auto and dual
    // lamps work the same way.
    if (m_pDisplayData->GetAHUStatusInfo()->ACOn == kLampOn)
        DrawBitmapFrame(pDC, Bitmap(IDB_AC_LAMP), g_rcACLamp);
}

void CDrawMain::DrawAutoLamp(CDC* pDC)
{
    if (Misses(pDC, g_rcAutoLamp))
        return;
    if (m_pDisplayData->GetAHUStatusInfo()->AutoOn == kLampOn)
        DrawBitmapFrame(pDC, Bitmap(IDB_AUTO_DUAL_LAMPS), g_rcAutoLamp, FrameSource(g_rcAutoLamp, kAutoFrame));
}

void CDrawMain::DrawDualLamp(CDC* pDC)
{
    if (Misses(pDC, g_rcDualLamp))
        return;
    // The sheet is the one DrawAutoLamp uses; kDualFrame selects the other lamp's picture.
    if (m_pDisplayData->GetAHUStatusInfo()->DualOn == kLampOn)
        DrawBitmapFrame(pDC, Bitmap(IDB_AUTO_DUAL_LAMPS), g_rcDualLamp, FrameSource(g_rcDualLamp, kDualFrame));
}

// Frames: 0 blank, 1 CLEAN, 2 ION; the blank one covers any other value.
void CDrawMain::DrawAirCleanLamp(CDC* pDC)
{
    if (Misses(pDC, g_rcAirCleanLamp))
        return;
    const int clean = m_pDisplayData->GetAHUStatusInfo()->AirClean;
    const int frame = (clean == 1 || clean == 2) ? clean : kAirCleanBlankFrame;
    DrawBitmapFrame(pDC, Bitmap(IDB_AIR_CLEAN_LAMPS), g_rcAirCleanLamp, FrameSource(g_rcAirCleanLamp, frame));
}

// Celsius (flag 0) or Fahrenheit (flag 1). The tenths are taken only for
// the digits, so NaN or a huge value never converts out of range.
CDrawMain::SetPointLook CDrawMain::ClassifySetPoint(double v, int flag, int* tenths)
{
    double low = 0.0;
    double high = 0.0;
    if (flag == 0) {
        low = 17.0;
        high = 32.0;
    } else if (flag == 1) {
        low = 62.0;
        high = 90.0;
    } else {
        // With an unknown unit flag there are no limits to compare with, so neither digits nor
        // HIGH or LOW can be chosen.
        return SetPointLook::None;
    }
    // Both limits are excluded, so exactly 17.0 Celsius is LOW and exactly 32.0 is HIGH. The
    // tenths are written in this branch alone, and callers may read them only for Digits.
    if (v > low && v < high) {
        *tenths = static_cast<int>(v * 10.0);
        return SetPointLook::Digits;
    }
    if (v <= low)
        return SetPointLook::Low;
    if (v >= high)
        return SetPointLook::High;
    // NaN fails each of the comparisons above and so arrives here.
    return SetPointLook::None; // NaN
}

// Set point over four cells [tens][units][.][tenths] and the unit, or HIGH
// or LOW over both; the blank patch instead while the climate unit is off.
void CDrawMain::DrawSetPoint(CDC* pDC, const SetPointPlaces& places, double v, int flag)
{
    if (Misses(pDC, places.digits) && Misses(pDC, places.unit) && Misses(pDC, places.hiLo))
        return;
    // Stays 0 unless ClassifySetPoint answers Digits, the only case that reads it.
    int n = 0;
    switch (ClassifySetPoint(v, flag, &n)) {
    case SetPointLook::Digits: {
        CBitmap* sheet = Bitmap(IDB_SET_TEMP_DIGITS);
        const RECT& first = places.digits[0];
        // The limits keep the number at three digits, so the first cell is filled in either unit.
        // A set point of 22.5 arrives as 225 and is split into 2, 2, the point and 5.
        DrawSpriteFrame(pDC, sheet, places.digits[0], GlyphSource(first, n / 100));
        DrawSpriteFrame(pDC, sheet, places.digits[1], GlyphSource(first, n % 100 / 10));
        DrawSpriteFrame(pDC, sheet, places.digits[2], GlyphSource(first, kExtraGlyph));
        DrawSpriteFrame(pDC, sheet, places.digits[3], GlyphSource(first, n % 100 % 10));
        DrawSpriteFrame(pDC, Bitmap(IDB_SET_TEMP_UNIT), places.unit);
        break;
    }
    case SetPointLook::Low:
        // The two sides have HIGH/LOW sheets of their own, so the sheet number travels with the
        // places.
        DrawBitmapFrame(pDC, Bitmap(places.hiLoSheet), places.hiLo, FrameSource(places.hiLo, kLowFrame));
        break;
    case SetPointLook::High:
        DrawBitmapFrame(pDC, Bitmap(places.hiLoSheet), places.hiLo, FrameSource(places.hiLo, kHighFrame));
        break;
    case SetPointLook::None:
        break;
    }
}

void CDrawMain::DrawDriverTemp(CDC* pDC)
{
    // The off patch replaces the set point altogether, so the stored temperature is not read while
    // the unit is off.
    if (m_pDisplayData->GetAHUStatusInfo()->ClimateOn == kClimateOff) {
        DrawDriverTempOff(pDC);
        return;
    }
    // The record is copied whole, so the temperature and its unit flag come from the same copy.
    const AHUSetTempInfo set = *m_pDisplayData->GetAHUSetTempInfo();
    const SetPointPlaces places { g_rcDriverTempDigits, g_rcDriverTempUnit, g_rcDriverTempHiLo, IDB_DRIVER_HI_LO };
    DrawSetPoint(pDC, places, set.LeftSetTemperature, set.SetTemperatureFlag);
}

void CDrawMain::DrawPassengerTemp(CDC* pDC)
{
    if (m_pDisplayData->GetAHUStatusInfo()->ClimateOn == kClimateOff) {
        DrawPassengerTempOff(pDC);
        return;
    }
    const AHUSetTempInfo set = *m_pDisplayData->GetAHUSetTempInfo();
    const SetPointPlaces places { g_rcPassengerTempDigits, g_rcPassengerTempUnit, g_rcPassengerTempHiLo,
        IDB_PASSENGER_HI_LO };
    // One unit flag serves both sides; only the temperature differs from the driver's call.
    DrawSetPoint(pDC, places, set.RightSetTemperature, set.SetTemperatureFlag);
}

void CDrawMain::DrawDriverTempOff(CDC* pDC) { DrawBitmapFrame(pDC, Bitmap(IDB_DRIVER_TEMP_OFF), g_rcDriverTempBack); }

void CDrawMain::DrawPassengerTempOff(CDC* pDC)
{
    if (Misses(pDC, g_rcPassengerTempBack))
        return;
    DrawBitmapFrame(pDC, Bitmap(IDB_PASSENGER_TEMP_OFF), g_rcPassengerTempBack);
}

// Layers, bottom up: readings, air-flow icon, the lit parts while the unit is
// on, the set points. Without display data (a failed Init) nothing.
void CDrawMain::DrawAHU(CDC* pDC)
{
    DEBUGCHK(pDC && m_pDisplayData);
    // The painters below use the display data without a test, so this check has to stay ahead of
    // the first of them.
    if (!pDC || !m_pDisplayData)
        return;
    if (m_pDisplayData->GetAudioNormalInfo()->AudioMode == AUDIO_MODE_OFF) {
        DrawOutsideTempOnClock(pDC);
        DrawVoltageOnClock(pDC);
    } else {
        DrawOutsideTemp(pDC);
        DrawVoltage(pDC);
    }
    DrawAirflowMode(pDC);
    // The test is for kClimateOn, while the set points test for kClimateOff. A status equal to
    // neither constant skips the fan and lamps but still shows the set temperatures.
    if (m_pDisplayData->GetAHUStatusInfo()->ClimateOn == kClimateOn) {
        DrawFanSpeed(pDC);
        DrawACLamp(pDC);
        DrawAutoLamp(pDC);
        DrawDualLamp(pDC);
        DrawAirCleanLamp(pDC);
    }
    // These run whether the unit is on or off, since each one chooses between the set point and
    // the off patch itself.
    DrawDriverTemp(pDC);
    DrawPassengerTemp(pDC);
}
