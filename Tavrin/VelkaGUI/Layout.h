// The overlay's layout: every place that is drawn, repainted or touched.
//
// Two spaces. Full screen: 800x528, shown at y -48, so rows 0-47 are off the
// display. Bar: 800x48, shown at y 0 or y 432.
//
//   y -48 +--------------------------+  full-screen window, rows 0..47 hidden
//   y   0 |                          |  <- display top (bar at the top)
//         |                          |
//   y 432 |                          |  <- bar at the bottom
//   y 480 +--------------------------+
//
// Each rectangle is a top-left point and a size, half-open (right = x + width).
// They are compile-time constants, so nothing depends on the order in which
// the program's globals are built.
#pragma once

#include "CECommonFiles/UI/LayoutRect.h"
#include "platform/Types.h"

#include <array>
#include <cstddef>

// Ties painting, repainting and touch to the same numbers: CDrawMain's Invalidate and Misses take
// one rectangle or a std::array of them, so a painter and an invalidator that share a constant
// stay in step. An array is indexed by character cell, row or button, and its order need not run
// left to right or top to bottom. Many rectangles overlap because different screens or states take
// turns on the same pixels; there the order of painting or of hit tests decides. In the
// full-screen set, buffer y minus 48 is display y; the bar set counts from the bar's own top.
inline constexpr int kFullWidth = 800;
// The 480 display rows plus the 48 hidden above them. A rectangle at buffer y 458 therefore shows
// at display y 410, and the last usable row is 527.
inline constexpr int kFullHeight = 528;
inline constexpr int kBarWidth = 800;
inline constexpr int kBarHeight = 48;

// Climate screen.
inline constexpr auto g_rcOutsideTempDigitsOnClock = MakeRow<3>(24, 381, 13, 19, 13, 0);
inline constexpr RECT g_rcOutsideTempUnitOnClock = MakeRect(67, 381, 20, 19);
// The third cell is 5 pixels wide instead of 13, which fits a decimal point: 572 + 13 + 13 + 5 =
// 603, where the last digit starts. The cells touch, so changing one width means moving every
// later x.
inline constexpr std::array<RECT, 4> g_rcVoltageDigitsOnClock { MakeRect(572, 102, 13, 19), MakeRect(585, 102, 13, 19),
    MakeRect(598, 102, 5, 19), MakeRect(603, 102, 13, 19) };
// Copies of the clock-screen places: moving those moves these too. Give them numbers of their own
// before letting the two screens differ.
inline constexpr auto g_rcVoltageDigits = g_rcVoltageDigitsOnClock;
inline constexpr auto g_rcOutsideTempDigits = g_rcOutsideTempDigitsOnClock;
inline constexpr RECT g_rcOutsideTempUnit = g_rcOutsideTempUnitOnClock;
inline constexpr std::array<RECT, 4> g_rcDriverTempDigits { MakeRect(43, 458, 19, 26), MakeRect(62, 458, 19, 26),
    MakeRect(81, 458, 7, 26), MakeRect(88, 458, 19, 26) };
inline constexpr RECT g_rcDriverTempUnit = MakeRect(115, 458, 28, 26);
// Spans the digits and the unit together (x 27 to 142), because a set point shown as Low or High
// takes the place of both.
inline constexpr RECT g_rcDriverTempHiLo = MakeRect(27, 458, 116, 26);
// Encloses the digits, the unit and the Hi/Lo place, so repainting it clears whichever look was
// shown before a change.
inline constexpr RECT g_rcDriverTempBack = MakeRect(27, 458, 116, 57);
// The passenger side is the driver side moved right by 622: 43 + 622 = 665, 27 + 622 = 649. Keep
// that distance when moving either one.
inline constexpr std::array<RECT, 4> g_rcPassengerTempDigits { MakeRect(665, 458, 19, 26), MakeRect(684, 458, 19, 26),
    MakeRect(703, 458, 7, 26), MakeRect(710, 458, 19, 26) };
inline constexpr RECT g_rcPassengerTempUnit = MakeRect(737, 458, 28, 26);
inline constexpr RECT g_rcPassengerTempHiLo = MakeRect(649, 458, 116, 26);
inline constexpr RECT g_rcPassengerTempBack = MakeRect(649, 458, 116, 57);
// The two fan halves mirror each other about x 400: the left ends at 258 and the right starts at
// 542, which add up to 800.
inline constexpr RECT g_rcFanSpeedLeft = MakeRect(155, 421, 103, 106);
inline constexpr RECT g_rcFanSpeedRight = MakeRect(542, 421, 103, 106);
inline constexpr RECT g_rcAirflowMode = MakeRect(351, 444, 100, 70);
// The four lamps touch the airflow picture on both sides: those on the left end at x 351, where it
// starts, and those on the right begin at x 451, where it ends. Widening the picture would run it
// under them.
inline constexpr RECT g_rcACLamp = MakeRect(451, 492, 75, 22);
inline constexpr RECT g_rcAutoLamp = MakeRect(276, 492, 75, 22);
inline constexpr RECT g_rcDualLamp = MakeRect(276, 467, 75, 22);
inline constexpr RECT g_rcAirCleanLamp = MakeRect(451, 467, 75, 22);

// Climate bar.
inline constexpr RECT g_rcAHUBarAirIntake = MakeRect(335, 6, 53, 34);
inline constexpr RECT g_rcAHUBarAC = MakeRect(297, 6, 35, 34);
inline constexpr RECT g_rcAHUBarAuto = MakeRect(391, 6, 60, 34);
inline constexpr RECT g_rcAHUBarDual = MakeRect(452, 6, 60, 34);
inline constexpr RECT g_rcAHUBarAirflowMode = MakeRect(516, 0, 70, 48);
// Leftmost of the six middle cells of the climate bar, which are not declared in screen order.
// From the left they are fan, AC, air intake, auto, dual and airflow, with gaps of 1 to 4 pixels.
inline constexpr RECT g_rcAHUBarFanSpeed = MakeRect(192, 6, 103, 34);
inline constexpr std::array<RECT, 4> g_rcAHUBarDriverTempDigits { MakeRect(112, 12, 14, 20), MakeRect(126, 12, 14, 20),
    MakeRect(140, 12, 5, 20), MakeRect(145, 12, 14, 20) };
inline constexpr RECT g_rcAHUBarDriverTempHiLo = MakeRect(112, 12, 68, 24);
// Starts two pixels right of g_rcBarHideButton, so repainting the set point leaves the button
// alone.
inline constexpr RECT g_rcAHUBarDriverTempBack = MakeRect(67, 0, 116, 48);
inline constexpr std::array<RECT, 4> g_rcAHUBarPassengerTempDigits { MakeRect(662, 12, 14, 20),
    MakeRect(676, 12, 14, 20), MakeRect(690, 12, 5, 20), MakeRect(695, 12, 14, 20) };
inline constexpr RECT g_rcAHUBarPassengerTempHiLo = MakeRect(662, 12, 68, 24);
// The digits and Hi/Lo are the driver's moved by 550, but this background is not: it is 140 wide
// instead of 116, so that it ends at x 735, exactly where g_rcBarMoveButton begins.
inline constexpr RECT g_rcAHUBarPassengerTempBack = MakeRect(595, 0, 140, 48);

// Audio screens: frame and clock.
inline constexpr RECT g_rcCentre = MakeRect(132, 136, 536, 278);
inline constexpr RECT g_rcSourceTitle = MakeRect(176, 94, 143, 37);
// Ends at y 360, where the button bar starts. The tall frame adds the bar's 54 rows (224 + 54 =
// 278) and so covers the buttons as well.
inline constexpr RECT g_rcCentreFrame = MakeRect(132, 136, 536, 224);
inline constexpr RECT g_rcCentreFrameTall = MakeRect(132, 136, 536, 278);
inline constexpr RECT g_rcClockPanel = MakeRect(38, 135, 725, 290);
inline constexpr RECT g_rcClockTitle = MakeRect(176, 94, 176, 37);
// The sixth member stands apart from the time: right of the digits here, but left of them in
// g_rcSmallClockDigits (x 670 against 702). Pick it by index, not by position.
inline constexpr std::array<RECT, 6> g_rcClockDigits { MakeRect(253, 206, 65, 92), MakeRect(318, 206, 65, 92),
    MakeRect(383, 206, 34, 92), MakeRect(417, 206, 65, 92), MakeRect(482, 206, 65, 92), MakeRect(587, 234, 65, 37) };
inline constexpr RECT g_rcClockDate = MakeRect(234, 373, 333, 23);
inline constexpr std::array<RECT, 6> g_rcSmallClockDigits { MakeRect(702, 381, 13, 19), MakeRect(715, 381, 13, 19),
    MakeRect(728, 381, 9, 19), MakeRect(737, 381, 13, 19), MakeRect(750, 381, 13, 19), MakeRect(670, 384, 26, 16) };

// Bottom button bar: each set divides x 221..580 without gap or overlap.
inline constexpr RECT g_rcButtonBar = MakeRect(221, 360, 360, 54);
// Widths differ but must add up to the bar: 78 + 3 * 67 + 81 = 360. With half-open edges a touch
// at x 299 belongs to the second button alone.
inline constexpr std::array<RECT, 5> g_rcButtonsOf5 { MakeRect(221, 360, 78, 54), MakeRect(299, 360, 67, 54),
    MakeRect(366, 360, 67, 54), MakeRect(433, 360, 67, 54), MakeRect(500, 360, 81, 54) };
inline constexpr auto g_rcButtonsOf4 = MakeRow<4>(221, 360, 90, 54, 90, 0);
inline constexpr std::array<RECT, 3> g_rcButtonsOf3 { MakeRect(221, 360, 120, 54), MakeRect(341, 360, 118, 54),
    MakeRect(459, 360, 122, 54) };
inline constexpr auto g_rcButtonsOf2 = MakeRow<2>(221, 360, 180, 54, 180, 0);

// Choice screens: 153x82 tiles on a 155 by 84 grid, marks at (x + 77, y + 22).
inline constexpr auto g_rcBandTiles = MakeRow<3>(172, 215, 153, 82, 155, 0);
inline constexpr auto g_rcBandMarks = MakeRow<3>(249, 237, 55, 37, 155, 0);
inline constexpr std::array<RECT, 5> g_rcMediaTiles { MakeRect(172, 174, 153, 82), MakeRect(327, 174, 153, 82),
    MakeRect(482, 174, 153, 82), MakeRect(172, 258, 153, 82), MakeRect(327, 258, 153, 82) };
inline constexpr std::array<RECT, 5> g_rcMediaMarks { MakeRect(249, 196, 55, 37), MakeRect(404, 196, 55, 37),
    MakeRect(559, 196, 55, 37), MakeRect(249, 280, 55, 37), MakeRect(404, 280, 55, 37) };
inline constexpr std::array<RECT, 4> g_rcPhoneMenuTiles { MakeRect(172, 174, 153, 82), MakeRect(327, 174, 153, 82),
    MakeRect(482, 174, 153, 82), MakeRect(172, 258, 153, 82) };

// Volume and status icons (g_rcBTIcon and g_rcUSBIcon share columns 489-490).
inline constexpr RECT g_rcVolume = MakeRect(423, 98, 209, 25);
inline constexpr RECT g_rcVolumeLevel = MakeRect(449, 102, 135, 17);
inline constexpr auto g_rcVolumeDigits = MakeRow<2>(596, 104, 9, 13, 9, 0);
// Covers the two digit cells (x 596 to 613) and more, so it can stand in their place but not
// beside them.
inline constexpr RECT g_rcVolumeMinMax = MakeRect(589, 104, 33, 13);
inline constexpr RECT g_rcMuteIcon = MakeRect(340, 140, 31, 23);
inline constexpr RECT g_rcLockIcon = MakeRect(153, 99, 23, 23);
inline constexpr RECT g_rcVoiceRecognition = MakeRect(333, 98, 83, 28);
inline constexpr RECT g_rcDiscIcon = MakeRect(427, 98, 32, 27);
inline constexpr RECT g_rcBTIcon = MakeRect(459, 98, 32, 27);
inline constexpr RECT g_rcUSBIcon = MakeRect(489, 98, 32, 27);
inline constexpr RECT g_rcAuxIcon = MakeRect(526, 98, 32, 27);

// Radio screens.
inline constexpr RECT g_rcPresetPanelLeft = MakeRect(132, 170, 136, 147);
// Reaches x 668, one column beyond g_rcCentre, so repainting the centre does not cover the panel
// completely.
inline constexpr RECT g_rcPresetPanelRight = MakeRect(533, 170, 136, 147);
// Members 0 to 2 fill the left panel and 3 to 5 the right: 3 * 49 = 147, the panel height.
inline constexpr std::array<RECT, 6> g_rcPresetRows { MakeRect(132, 170, 136, 49), MakeRect(132, 219, 136, 49),
    MakeRect(132, 268, 136, 49), MakeRect(533, 170, 136, 49), MakeRect(533, 219, 136, 49),
    MakeRect(533, 268, 136, 49) };
// Texts step by 50 while the rows step by 49, so the offset inside a row grows from 15 to 17. They
// cannot be computed from g_rcPresetRows with one fixed offset.
inline constexpr std::array<RECT, 6> g_rcPresetTexts { MakeRect(155, 185, 73, 23), MakeRect(155, 235, 73, 23),
    MakeRect(155, 285, 73, 23), MakeRect(573, 185, 73, 23), MakeRect(573, 235, 73, 23), MakeRect(573, 285, 73, 23) };
inline constexpr RECT g_rcFrequency = MakeRect(293, 221, 215, 46);
inline constexpr RECT g_rcPresetNumber = MakeRect(360, 324, 77, 26);
inline constexpr RECT g_rcRadioText = MakeRect(291, 278, 215, 20);
inline constexpr RECT g_rcPlayModeIcon = MakeRect(372, 140, 56, 23);
// Its last seven rows, 98 to 104, run into g_rcVolume and the disc and Bluetooth icons, so a
// repaint of one can touch the others.
inline constexpr RECT g_rcStereoIcon = MakeRect(428, 82, 56, 23);

// Repainted with the source area though nothing draws there; the icon lies
// below the buffer, so repainting it changes nothing.
inline constexpr RECT g_rcSourceSpareIcon = MakeRect(372, 975, 56, 23);
inline constexpr RECT g_rcSourceSpareText = MakeRect(257, 442, 77, 18);

// Play screens. Member 4 of the track rows is empty on purpose.
inline constexpr RECT g_rcTrackCounter = MakeRect(533, 146, 81, 13);
inline constexpr auto g_rcTrackCounterDigits = MakeRow<9>(533, 146, 9, 13, 9, 0);
// Wide and narrow cells alternate as 1, 2 and 2 digits with a 6-pixel separator between them,
// which fits a text such as 1:02:03.
inline constexpr std::array<RECT, 7> g_rcPlayTimeDigits { MakeRect(253, 330, 12, 18), MakeRect(265, 330, 6, 18),
    MakeRect(271, 330, 12, 18), MakeRect(283, 330, 12, 18), MakeRect(295, 330, 6, 18), MakeRect(301, 330, 12, 18),
    MakeRect(313, 330, 12, 18) };
// Members 0 and 2 are small cells left of the texts in 1 and 3. The empty member keeps the last
// text at index 5, so removing it would shift that index.
inline constexpr std::array<RECT, 6> g_rcTrackTextRows { MakeRect(282, 198, 23, 20), MakeRect(310, 198, 358, 20),
    MakeRect(283, 223, 23, 20), MakeRect(310, 223, 358, 20), MakeRect(0, 48, 0, 0), MakeRect(285, 260, 383, 31) };
inline constexpr RECT g_rcPlayStateIcon = MakeRect(224, 328, 27, 24);
inline constexpr RECT g_rcProgressBar = MakeRect(331, 336, 223, 10);
inline constexpr RECT g_rcProgressText = MakeRect(555, 333, 48, 16);
inline constexpr RECT g_rcPictureFrame = MakeRect(163, 191, 106, 106);
// The inset in the frame is uneven: 2 pixels at the left and top, 4 at the right and bottom. The
// size has to match the 100x100 picture.
inline constexpr RECT g_rcPicture = MakeRect(165, 193, 100, 100);

// Popups and dialog buttons, centred on x 400.
inline constexpr RECT g_rcPopupLine1 = MakeRect(172, 238, 447, 30);
inline constexpr RECT g_rcPopupLine2 = MakeRect(172, 267, 447, 30);
inline constexpr RECT g_rcPopupLine3 = MakeRect(172, 296, 447, 30);
inline constexpr RECT g_rcPopupIcon = MakeRect(371, 158, 57, 57);
// A row of n buttons starts at 400 - 85 * n: 315 for one, 230 for two, 145 for three. The rows
// also cover y 360 to 400 of the button bar.
inline constexpr RECT g_rcDialogButtonOne = MakeRect(315, 347, 170, 54);
inline constexpr RECT g_rcDialogButtonRow2 = MakeRect(230, 347, 340, 54);
inline constexpr auto g_rcDialogButtons2 = MakeRow<2>(230, 347, 170, 54, 170, 0);
inline constexpr RECT g_rcDialogButtonRow3 = MakeRect(145, 347, 510, 54);
inline constexpr auto g_rcDialogButtons3 = MakeRow<3>(145, 347, 170, 54, 170, 0);

// Information, reading and external-device screens.
inline constexpr RECT g_rcInfoHeader = MakeRect(136, 140, 528, 43);
// Even members are icons and odd ones their texts. Icons step by 30 and texts by 31, so the pairs
// are not at a fixed offset.
inline constexpr std::array<RECT, 6> g_rcInfoRows { MakeRect(178, 211, 26, 26), MakeRect(217, 213, 396, 21),
    MakeRect(178, 241, 26, 26), MakeRect(217, 244, 396, 21), MakeRect(178, 271, 26, 26), MakeRect(217, 275, 396, 21) };
inline constexpr RECT g_rcLoadingAnimation = MakeRect(332, 190, 136, 118);
inline constexpr RECT g_rcLoadingText = MakeRect(242, 343, 317, 30);
inline constexpr RECT g_rcDeviceAnimation = MakeRect(332, 190, 136, 118);
inline constexpr auto g_rcDeviceTextLines = MakeRow<2>(242, 315, 317, 25, 0, 28);

// Lists and phone screens: rows 46 pixels apart.
inline constexpr std::array<RECT, 2> g_rcListHeader { MakeRect(180, 141, 26, 24), MakeRect(212, 144, 339, 18) };
inline constexpr auto g_rcListRowIcons = MakeRow<3>(189, 192, 26, 26, 0, 46);
inline constexpr auto g_rcListRowTexts = MakeRow<3>(224, 196, 389, 20, 0, 46);
// Two pixels right of the highlight rows in g_rcMenuRows, which the lists share with the menus.
inline constexpr RECT g_rcScrollBar = MakeRect(625, 182, 5, 139);
inline constexpr RECT g_rcCallMicHint = MakeRect(445, 145, 175, 17);
inline constexpr auto g_rcCallTextLines = MakeRow<2>(204, 191, 269, 25, 0, 35);
inline constexpr RECT g_rcCallKeypad = MakeRect(202, 271, 396, 86);

// Two keypad rows of eight: two 72-wide keys, then six 42-wide ones.
constexpr std::array<RECT, 16> MakeCallKeys()
{
    constexpr LONG kRowY[2] = { 271, 313 };
    // Each x is the previous one plus that key's width, so these must change together with the 72
    // and 42 in the loop. The last key ends at 556 + 42 = 598, the keypad's right edge.
    constexpr LONG kKeyX[8] = { 202, 274, 346, 388, 430, 472, 514, 556 };
    std::array<RECT, 16> keys {};
    // Keys are numbered along the upper row, then the lower. Key 10 is row 1, i 2: x 346, y 313,
    // width 42.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 8; ++i)
            keys[static_cast<std::size_t>(row * 8 + i)] = MakeRect(kKeyX[i], kRowY[row], i < 2 ? 72 : 42, 42);
    return keys;
}
inline constexpr auto g_rcCallKeys = MakeCallKeys();
inline constexpr auto g_rcPhoneRowMarks = MakeRow<3>(526, 192, 26, 26, 0, 46);
inline constexpr auto g_rcPhoneRowIcons = MakeRow<3>(189, 192, 26, 26, 0, 46);
inline constexpr auto g_rcPhoneRowLabels = MakeRow<3>(224, 196, 73, 20, 0, 46);
inline constexpr auto g_rcPhoneRowTexts = MakeRow<3>(322, 196, 189, 20, 0, 46);
// Starts two pixels below the top of the highlight row and ends two above its bottom. It shares
// columns with g_rcPhoneRowMarks, so a row has room for one or the other.
inline constexpr auto g_rcPhoneRowCallButtons = MakeRow<3>(527, 184, 91, 42, 0, 46);

// Audio bar (bar space). Members 0-2 of the file text are placeholders.
inline constexpr RECT g_rcAudioBar = MakeRect(0, 0, 800, 48);
inline constexpr RECT g_rcAudioBarText = MakeRect(197, 0, 484, 48);
inline constexpr RECT g_rcAudioBarScreenText = g_rcAudioBarText;
inline constexpr RECT g_rcAudioBarInfoText = g_rcAudioBarText;
inline constexpr RECT g_rcAudioBarTitle = MakeRect(67, 9, 121, 28);
inline constexpr RECT g_rcAudioBarPreset = MakeRect(524, 18, 38, 19);
inline constexpr RECT g_rcAudioBarFrequency = MakeRect(404, 14, 60, 19);
inline constexpr RECT g_rcAudioBarTrack = MakeRect(217, 14, 71, 19);
inline constexpr RECT g_rcAudioBarMute = MakeRect(606, 16, 57, 18);
// Shares columns 545 to 552 with the end of the file text, so a long text can reach the number.
inline constexpr RECT g_rcAudioBarFileNumber = MakeRect(545, 16, 53, 18);
inline constexpr std::array<RECT, 4> g_rcAudioBarFileText { MakeRect(0, 0, 1, 1), MakeRect(0, 0, 1, 1),
    MakeRect(0, 0, 1, 1), MakeRect(217, 15, 336, 18) };
inline constexpr RECT g_rcAudioBarMessage = MakeRect(217, 15, 448, 18);
inline constexpr RECT g_rcAudioBarVoiceRecognition = MakeRect(217, 14, 444, 18);

// Bluetooth on the audio bar.
inline constexpr RECT g_rcAudioBarCallIcon = MakeRect(710, 13, 25, 23);
// Both icons fit between the text area, which ends at x 681, and the move button at x 735, so text
// repaints leave them untouched.
inline constexpr RECT g_rcAudioBarBTIcon = MakeRect(684, 13, 25, 23);
inline constexpr RECT g_rcAudioBarBTText = g_rcAudioBarMessage;

// Setup screens: menu rows 46 apart from the highlight bar at y 182; marks
// at the button's (x + 42, y + 12).
inline constexpr RECT g_rcSetupFrame = g_rcCentreFrame;
// Leaves out the top 34 rows of the frame, where the path and position stand, so a page can be
// repainted without them.
inline constexpr RECT g_rcSetupPage = MakeRect(132, 170, 536, 190);
inline constexpr RECT g_rcInfoLine = MakeRect(154, 278, 215, 17);
inline constexpr std::array<RECT, 4> g_rcSetupCategoryTiles { MakeRect(172, 174, 153, 82), MakeRect(327, 174, 153, 82),
    MakeRect(482, 174, 153, 82), MakeRect(172, 258, 153, 82) };
inline constexpr RECT g_rcMenuPath = MakeRect(182, 144, 215, 18);
inline constexpr RECT g_rcMenuPosition = MakeRect(533, 144, 81, 18);
inline constexpr auto g_rcMenuRows = MakeRow<3>(177, 182, 446, 46, 0, 46);
// Written out because the steps are 45 and 46, unlike the even 46 of the rows. The texts end at x
// 511, before the widest button begins at 515.
inline constexpr std::array<RECT, 3> g_rcMenuRowTexts { MakeRect(196, 197, 315, 20), MakeRect(196, 242, 315, 20),
    MakeRect(196, 288, 315, 20) };
// Check boxes, small buttons and toggle buttons all end at x 612, whatever their width.
inline constexpr auto g_rcCheckBoxes = MakeRow<3>(586, 192, 26, 26, 0, 46);
inline constexpr auto g_rcRowSmallButtons = MakeRow<3>(565, 194, 47, 26, 0, 46);
inline constexpr auto g_rcToggleButtons = MakeRow<3>(515, 192, 97, 26, 0, 46);
inline constexpr RECT g_rcBrightnessBar = MakeRect(202, 203, 396, 39);
inline constexpr RECT g_rcBrightnessKnob = MakeRect(282, 213, 5, 19);
inline constexpr auto g_rcBrightnessButtons = MakeRow<4>(200, 273, 100, 74, 100, 0);
// Three marks for four buttons: an index valid for g_rcBrightnessButtons can be one too many here.
inline constexpr auto g_rcBrightnessMarks = MakeRow<3>(242, 285, 15, 15, 100, 0);
inline constexpr auto g_rcMP3InfoButtons = MakeRow<2>(300, 212, 100, 89, 100, 0);
inline constexpr auto g_rcMP3InfoMarks = MakeRow<2>(342, 224, 15, 15, 100, 0);
inline constexpr auto g_rcToneLabels = MakeRow<3>(201, 192, 68, 41, 0, 41);
inline constexpr auto g_rcToneBars = MakeRow<3>(269, 192, 330, 41, 0, 41);
inline constexpr auto g_rcToneKnobs = MakeRow<3>(398, 203, 5, 19, 0, 41);
// Lies inside the tone bar, so the value has to be drawn after the bar.
inline constexpr auto g_rcToneValues = MakeRow<3>(540, 205, 46, 20, 0, 41);
inline constexpr auto g_rcBalanceButtons = MakeRow<3>(200, 182, 100, 48, 0, 48);
inline constexpr RECT g_rcBalanceGrid = MakeRect(331, 172, 176, 167);
inline constexpr auto g_rcBalanceValues = MakeRow<2>(521, 189, 70, 20, 0, 33);
inline constexpr RECT g_rcBalanceSquare = MakeRect(359, 195, 119, 119);
// The top-left corner is the middle pixel of g_rcBalanceSquare: 359 + 59 = 418 and 195 + 59 = 254.
// The size repeats the square's, so the whole rectangle extends beyond it.
inline constexpr RECT g_rcBalanceCentre = MakeRect(418, 254, 119, 119);
inline constexpr auto g_rcSpeedVolumeButtons = MakeRow<4>(200, 273, 100, 74, 100, 0);
inline constexpr auto g_rcSpeedVolumeMarks = MakeRow<4>(242, 285, 15, 15, 100, 0);
inline constexpr auto g_rcSpeedVolumeTexts = MakeRow<2>(207, 195, 387, 25, 0, 29);
inline constexpr RECT g_rcVoiceVolumeValue = MakeRect(334, 205, 133, 45);
inline constexpr RECT g_rcVoiceVolumeBar = MakeRect(202, 275, 396, 39);
inline constexpr RECT g_rcVoiceVolumeLevel = MakeRect(266, 285, 270, 19);
inline constexpr auto g_rcMemoryInfoValues = MakeRow<2>(474, 219, 110, 20, 0, 50);
inline constexpr auto g_rcVoiceModeButtons = MakeRow<2>(300, 212, 100, 89, 100, 0);
inline constexpr auto g_rcVoiceModeMarks = MakeRow<2>(342, 224, 15, 15, 100, 0);
inline constexpr RECT g_rcLevelValue = MakeRect(334, 205, 133, 39);
inline constexpr RECT g_rcLevelBar = MakeRect(202, 275, 396, 39);
inline constexpr RECT g_rcLevelKnob = MakeRect(266, 285, 5, 19);
inline constexpr RECT g_rcSetupLine1 = g_rcPopupLine1;
inline constexpr RECT g_rcSetupLine2 = g_rcPopupLine2;
// Not in screen order: member 1 is the topmost. Members 0 and 2 share rows 268 and 269.
inline constexpr std::array<RECT, 4> g_rcDownloadTexts { MakeRect(207, 240, 387, 30), MakeRect(301, 185, 197, 48),
    MakeRect(207, 268, 387, 27), MakeRect(207, 299, 387, 25) };
inline constexpr RECT g_rcDownloadAnimation = MakeRect(350, 201, 450, 14);
inline constexpr auto g_rcDownloadDots = MakeRow<6>(350, 201, 15, 14, 17, 0);

// Touch areas and notices of the main dialog (full screen unless noted).
inline constexpr RECT g_rcTimerButton = MakeRect(10, 61, 95, 51);
// Overlaps g_rcAudioArea at x 107 to 206, y 140 to 184, so a touch there matches both and the
// order of the tests decides.
inline constexpr RECT g_rcLongPressArea = MakeRect(107, 135, 100, 50);
inline constexpr RECT g_rcClimateArea = MakeRect(55, 414, 689, 100);
inline constexpr RECT g_rcAudioArea = MakeRect(96, 140, 605, 203);
inline constexpr RECT g_rcHideButton = MakeRect(699, 61, 95, 51);
inline constexpr RECT g_rcBarHideButton = MakeRect(0, 0, 65, 48); // both bars
inline constexpr RECT g_rcBarMoveButton = MakeRect(735, 0, 60, 48); // both bars
inline constexpr RECT g_rcAudioSetupNotice = MakeRect(88, 125, 624, 265);
inline constexpr RECT g_rcAudioSetupButton = MakeRect(299, 304, 204, 51);
// Lies over the audio area and the top 20 rows of the climate area. A touch at (400, 310) is
// inside both the update button and g_rcAudioArea, so which is tested first matters while the
// notice is up.
inline constexpr RECT g_rcFirmwareNotice = MakeRect(86, 119, 644, 315);
inline constexpr RECT g_rcFirmwareUpdateButton = MakeRect(339, 279, 244, 51);
