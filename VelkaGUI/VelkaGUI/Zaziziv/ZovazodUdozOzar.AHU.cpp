// The climate elements: in the dark band of the full screen and alone in
// the climate bar, the same algorithms on two layouts.
#include "VelkaGUI/VelkaGUI/Zaziziv/ZovazodUdozOzar.h"

#include "CECommonFiles/UI/DrawHelper.h"

#include "VelkaGUI/VelkaGUI/Zaziziv/BitmapIds.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/Layout.h"
#include "platform/Text.h"

namespace {

// One table per climate layout, so DrawClimate can run the same steps for the screen and the bar.
// Both tables below are filled by position: a field added or moved here has to move in both of
// them, or a rectangle or bitmap id silently lands in its neighbour's place.
struct ClimateLayout {
    RECT leftSprite;
    RECT leftText;
    RECT rightSprite;
    RECT rightText;
    RECT fan;
    RECT outsideBack;
    RECT outsideText;
    RECT airDirection;
    RECT autoAC;
    int leftTempId;
    int rightTempId;
    int fanId;
    int outsideTempId;
    int airDirectionId;
    int autoACId;
    int airDirectionFrames;
    CZovazodUdozOzar::ScreenFont font;
};

constexpr int kTempFrames = 3;
constexpr int kLowFrame = 0;
constexpr int kUnitFrame = 1;
constexpr int kHighFrame = 2;
// Two temperature values are settings, not degrees: 0.0 selects the LO picture and 9999.0 the HI
// picture.
constexpr double kLowSetting = 0.0;
constexpr double kHighSetting = 9999.0;
constexpr int kFanFrames = 9;
constexpr int kAutoACFrames = 4;

// The AUTO / A/C state chooses the elements.
constexpr int kClimateOff = 0;
// In this state only the outside temperature and the air direction are drawn.
constexpr int kOutsideOnly = 0x80;

// Equality written as neither below nor above. A NaN also passes, so TempFrame gives it the LO
// frame.
bool IsSetting(double value, double setting) { return !(value < setting) && !(value > setting); }

// Only the two exact settings get their own frame; 22.5, or even 0.5, takes the unit frame and has
// its number printed.
int TempFrame(double value)
{
    if (IsSetting(value, kLowSetting))
        return kLowFrame;
    if (IsSetting(value, kHighSetting))
        return kHighFrame;
    return kUnitFrame;
}

// Directions 0 to 5 are their own frame, 6 shares frame 5, and other values fall back to 0. The
// result therefore fits both layouts, whose pictures have 7 and 6 frames.
int AirDirectionFrame(int direction)
{
    if (direction >= 0 && direction <= 5)
        return direction;
    return direction == 6 ? 5 : 0;
}

// 0 neither, 4 AUTO, 1 A/C, 5 both; anything else draws nothing.
int AutoACFrame(int state)
{
    // The frames do not follow the numeric order of the states: 4 comes before 1 in the picture.
    switch (state) {
    case 0:
        return 0;
    case 4:
        return 1;
    case 1:
        return 2;
    case 5:
        return 3;
    default:
        return -1;
    }
}

constexpr ClimateLayout kFullClimate { g_rcLeftTempSprite, g_rcLeftTempText, g_rcRightTempSprite, g_rcRightTempText,
    g_rcFanSprite, g_rcOutsideTempBack, g_rcOutsideTempText, g_rcAirDirectionSprite, g_rcAutoACSprite, IDB_LEFT_TEMP,
    IDB_RIGHT_TEMP, IDB_FAN, IDB_OUTSIDE_TEMP, IDB_AIR_DIRECTION, IDB_AUTO_AC, 7, { 35, 12, 700 } };

constexpr ClimateLayout kBarClimate { g_rcAHUBarLeftTempSprite, g_rcAHUBarLeftTempText, g_rcAHUBarRightTempSprite,
    g_rcAHUBarRightTempText, g_rcAHUBarFanSprite, g_rcAHUBarOutsideTempBack, g_rcAHUBarOutsideTempText,
    g_rcAHUBarAirDirectionSprite, g_rcAHUBarAutoACSprite, IDB_AHU_BAR_LEFT_TEMP, IDB_AHU_BAR_RIGHT_TEMP,
    IDB_AHU_BAR_FAN, IDB_AHU_BAR_OUTSIDE_TEMP, IDB_AHU_BAR_AIR_DIRECTION, IDB_AHU_BAR_AUTO_AC, 6, { 25, 12, 700 } };

}

void CZovazodUdozOzar::DrawAHU(CDC* pDC) { DrawClimate(pDC, false); }

void CZovazodUdozOzar::DrawAHUBar(CDC* pDC) { DrawClimate(pDC, true); }

void CZovazodUdozOzar::DrawClimate(CDC* pDC, bool bar)
{
    const ClimateLayout& layout = bar ? kBarClimate : kFullClimate;
    // Without climate data nothing is drawn.
    if (!m_pAHUInfo)
        return;
    const VuvazidAHUInfo& ahu = *m_pAHUInfo;
    const int state = ahu.AutoAC;
    // State 0 leaves the fan and the AUTO / A/C picture; 0x80 leaves the outside group. State 5
    // shows everything, with AUTO / A/C frame 3, while 2 shows everything but that picture.
    const bool temps = state != kClimateOff && state != kOutsideOnly;
    const bool fan = state != kOutsideOnly;
    const bool outside = state != kClimateOff;
    const bool autoAC = state == kClimateOff || AutoACFrame(state) >= 0;

    if (temps) {
        // The pictures go first because the text overlaps them: on the full screen the left text
        // spans x 0-76 and its picture starts at x 42.
        DrawFrame(pDC, layout.leftTempId, layout.leftSprite, TempFrame(ahu.LeftTemp), kTempFrames);
        DrawFrame(pDC, layout.rightTempId, layout.rightSprite, TempFrame(ahu.RightTemp), kTempFrames);
        // A number only between LO and HI; it ends left of the unit frame.
        if (TempFrame(ahu.LeftTemp) == kUnitFrame)
            DrawScreenText(
                pDC, platform::FormatText(u"%.1f", ahu.LeftTemp), layout.leftText, layout.font, TA_RIGHT, kWhite);
        if (TempFrame(ahu.RightTemp) == kUnitFrame)
            DrawScreenText(
                pDC, platform::FormatText(u"%.1f", ahu.RightTemp), layout.rightText, layout.font, TA_RIGHT, kWhite);
    }
    // The speed is passed on unchecked; DrawFrame ignores one outside 0 to 8.
    if (fan)
        DrawFrame(pDC, layout.fanId, layout.fan, ahu.FanSpeed, kFanFrames);
    if (outside) {
        DrawFrame(pDC, layout.outsideTempId, layout.outsideBack, 0, 1);
        DrawScreenText(
            pDC, platform::FormatText(u"%d", ahu.OutsideTemp), layout.outsideText, layout.font, TA_RIGHT, kWhite);
        DrawFrame(pDC, layout.airDirectionId, layout.airDirection, AirDirectionFrame(ahu.AirDirection),
            layout.airDirectionFrames);
    }
    if (autoAC)
        DrawFrame(pDC, layout.autoACId, layout.autoAC, AutoACFrame(state), kAutoACFrames);
}
