// The overlay's layout: every place that is drawn, invalidated or touched, in
// client coordinates of the main dialog.
//
//   full screen: window 799x551 at screen y -71, so client rows 0-70 (the
//   background's white margin) are never seen
//
//   client y   0 +-----------------------------+
//             71 | audio area (799x197)        |  <- screen top
//            269 | climate band                |
//            344 | key pad (up to y 551)       |
//            551 +-----------------------------+
//
//   climate bar: window 799x71 at the screen's top, its rectangles from y 0
//
// Each rectangle is a top-left point and a size, half-open (right = x + width),
// so PtInRect takes the left and top edges and leaves the right and bottom
// ones out. They are compile-time constants: no global depends on another
// being built first.
#pragma once

#include "CECommonFiles/UI/LayoutRect.h"
#include "platform/Types.h"

#include <array>
#include <cstddef>

namespace zaziziv {

inline constexpr int kOverlayWidth = 799;
inline constexpr int kOverlayHeight = 480; // the composed picture at construction
inline constexpr int kFullHeight = 551;
inline constexpr int kBarHeight = 71;
// Client rows above the screen in the full state; paint targets are this much taller.
inline constexpr int kTopMargin = 71;

} // namespace zaziziv

// Full screen: hide button and service corner.
inline constexpr RECT g_rcFullHideButton = MakeRect(736, 71, 64, 58);
inline constexpr RECT g_rcServiceCorner = MakeRect(0, 71, 60, 60);

// Climate screen.
inline constexpr RECT g_rcLeftTempSprite = MakeRect(42, 269, 76, 75);
inline constexpr RECT g_rcLeftTempText = MakeRect(0, 299, 76, 75);
inline constexpr RECT g_rcRightTempSprite = MakeRect(691, 269, 76, 75);
inline constexpr RECT g_rcRightTempText = MakeRect(633, 299, 96, 75);
inline constexpr RECT g_rcFanSprite = MakeRect(130, 271, 108, 70);
inline constexpr RECT g_rcOutsideTempBack = MakeRect(299, 277, 79, 61);
inline constexpr RECT g_rcOutsideTempText = MakeRect(266, 298, 79, 61);
inline constexpr RECT g_rcAirDirectionSprite = MakeRect(440, 271, 122, 70);
inline constexpr RECT g_rcAutoACSprite = MakeRect(585, 269, 84, 75);

// Climate bar.
inline constexpr RECT g_rcAHUBarLeftTempSprite = MakeRect(9, 7, 110, 58);
inline constexpr RECT g_rcAHUBarLeftTempText = MakeRect(9, 34, 67, 58);
inline constexpr RECT g_rcAHUBarRightTempSprite = MakeRect(678, 7, 110, 58);
inline constexpr RECT g_rcAHUBarRightTempText = MakeRect(678, 34, 67, 58);
inline constexpr RECT g_rcAHUBarFanSprite = MakeRect(127, 0, 107, 71);
inline constexpr RECT g_rcAHUBarOutsideTempBack = MakeRect(384, 6, 110, 58);
inline constexpr RECT g_rcAHUBarOutsideTempText = MakeRect(384, 33, 67, 58);
inline constexpr RECT g_rcAHUBarAirDirectionSprite = MakeRect(234, 0, 134, 71);
inline constexpr RECT g_rcAHUBarAutoACSprite = MakeRect(508, 0, 159, 71);

// Phone screens.
inline constexpr RECT g_rcPhoneMenuPanel = MakeRect(100, 141, 616, 114);
inline constexpr std::array<RECT, 3> g_rcPhoneMenuButtons { MakeRect(254, 141, 203, 46), MakeRect(254, 190, 203, 46),
    MakeRect(633, 226, 83, 28) };
inline constexpr RECT g_rcPhoneRegPanel = g_rcPhoneMenuPanel;
inline constexpr RECT g_rcPhonePIN = MakeRect(352, 185, 100, 32);
inline constexpr std::array<RECT, 6> g_rcPhoneListItems { MakeRect(133, 147, 195, 26), MakeRect(311, 147, 195, 26),
    MakeRect(489, 147, 195, 26), MakeRect(133, 189, 195, 26), MakeRect(311, 189, 195, 26), MakeRect(632, 225, 83, 28) };
inline constexpr RECT g_rcPhoneListPanel = g_rcPhoneMenuPanel;
inline constexpr RECT g_rcPhoneEntryPanel = g_rcPhoneMenuPanel;
inline constexpr RECT g_rcPhoneEntryName = MakeRect(
    g_rcPhoneMenuPanel.left, g_rcPhoneMenuPanel.top + 80, WidthOf(g_rcPhoneMenuPanel), HeightOf(g_rcPhoneMenuPanel));
inline constexpr std::array<RECT, 4> g_rcPhoneEntryButtons { MakeRect(100, 166, 160, 36), MakeRect(280, 166, 160, 36),
    MakeRect(460, 166, 160, 36), MakeRect(633, 226, 83, 28) };
inline constexpr auto g_rcPhoneEntryMarks = MakeRow<3>(106, 172, 23, 23, 180, 0);
inline constexpr RECT g_rcPhoneTextArea = MakeRect(100, 141, 610, 110);
inline constexpr RECT g_rcPhoneMessageLine = MakeRect(100, 181, 610, 54);
inline constexpr auto g_rcCallLines = MakeRow<2>(100, 161, 610, 54, 0, 30);

// Audio area.
inline constexpr RECT g_rcAudioScreen = MakeRect(0, 71, 799, 197);
inline constexpr RECT g_rcKeypadArea = MakeRect(0, 311, 799, 240);
inline constexpr std::array<RECT, 6> g_rcDeviceIcons { MakeRect(564, 81, 25, 29), MakeRect(596, 81, 25, 29),
    MakeRect(628, 81, 25, 29), MakeRect(661, 81, 25, 29), MakeRect(694, 81, 25, 29), MakeRect(728, 81, 25, 29) };
inline constexpr RECT g_rcMessageLine = MakeRect(200, 171, 400, 54);
inline constexpr RECT g_rcSourceTitleSprite = MakeRect(14, 79, 123, 51);
inline constexpr RECT g_rcVolumeIcon = MakeRect(318, 79, 74, 30);
inline constexpr RECT g_rcVolumeValue = MakeRect(355, 85, 32, 25);
inline constexpr RECT g_rcBluetoothIcon = MakeRect(394, 79, 32, 30);
inline constexpr RECT g_rcCallIcon = MakeRect(421, 79, 32, 30);

// Sound setup pages.
inline constexpr RECT g_rcSetupPanel = MakeRect(98, 139, 616, 114);
inline constexpr std::array<RECT, 6> g_rcSetupButtons { MakeRect(98, 147, 157, 36), MakeRect(302, 147, 157, 36),
    MakeRect(506, 147, 157, 36), MakeRect(98, 192, 157, 36), MakeRect(302, 192, 157, 36), MakeRect(506, 192, 157, 36) };
inline constexpr std::array<RECT, 5> g_rcToneItems { MakeRect(175, 139, 421, 36), MakeRect(175, 178, 421, 36),
    MakeRect(175, 217, 421, 36), MakeRect(631, 185, 83, 28), MakeRect(631, 224, 83, 28) };
inline constexpr auto g_rcToneMarks = MakeRow<3>(283, 156, 9, 14, 0, 39);
inline constexpr auto g_rcToneValues = MakeRow<3>(511, 146, 66, 22, 0, 39);
inline constexpr std::array<RECT, 4> g_rcPosItems { MakeRect(183, 139, 155, 37), MakeRect(183, 182, 155, 37),
    MakeRect(631, 185, 83, 28), MakeRect(631, 224, 83, 28) };
inline constexpr auto g_rcPosValues = MakeRow<2>(289, 147, 45, 28, 0, 43);
inline constexpr RECT g_rcPosGraphic = MakeRect(391, 151, 168, 84);
inline constexpr std::array<RECT, 6> g_rcEQItems { MakeRect(98, 147, 157, 36), MakeRect(302, 147, 157, 36),
    MakeRect(506, 147, 157, 36), MakeRect(98, 192, 157, 36), MakeRect(302, 192, 157, 36), MakeRect(631, 224, 83, 28) };
inline constexpr std::array<RECT, 5> g_rcEQMarks { MakeRect(106, 155, 23, 23), MakeRect(310, 155, 23, 23),
    MakeRect(514, 155, 23, 23), MakeRect(106, 200, 23, 23), MakeRect(310, 200, 23, 23) };
inline constexpr std::array<RECT, 3> g_rcSurItems { MakeRect(290, 151, 140, 30), MakeRect(290, 201, 140, 30),
    MakeRect(600, 221, 110, 30) };

// Source screens.
inline constexpr RECT g_rcTrackLabel = MakeRect(10, 141, 184, 66);
inline constexpr RECT g_rcTrackNumber = MakeRect(317, 141, 190, 68);
inline constexpr RECT g_rcPlayTime = MakeRect(600, 201, 180, 30);
inline constexpr RECT g_rcEQModeSprite = MakeRect(29, 238, 89, 27);
inline constexpr RECT g_rcStereoLabel = MakeRect(13, 176, 140, 25);
inline constexpr RECT g_rcBSMLabel = MakeRect(13, 151, 140, 25);
inline constexpr RECT g_rcFolderIcon = MakeRect(7, 139, 36, 30);
inline constexpr RECT g_rcFileIcon = MakeRect(7, 184, 36, 49);
inline constexpr RECT g_rcFileLine1 = MakeRect(50, 143, 540, 40);
inline constexpr RECT g_rcFileLine2 = MakeRect(50, 187, 590, 60);
inline constexpr RECT g_rcFileCounter = MakeRect(600, 147, 180, 30);
inline constexpr RECT g_rcPauseText = MakeRect(470, 121, 100, 24);
inline constexpr RECT g_rcListLine1 = g_rcFileLine1;
inline constexpr RECT g_rcListLine2 = g_rcFileLine2;
inline constexpr RECT g_rcScrollArrows = MakeRect(738, 119, 49, 96);
inline constexpr RECT g_rcPlayModeSprite = MakeRect(153, 238, 92, 27);
inline constexpr RECT g_rcRadioFrequency = MakeRect(252, 141, 290, 68);
inline constexpr RECT g_rcPresetChannel = MakeRect(694, 151, 80, 50);
inline constexpr auto g_rcListRows = MakeRow<3>(175, 128, 421, 36, 0, 39);

// The key pad: 28 entries by key index. Entries 10, 15, 20 and 24 cover two
// stacked keys and are neither hit-tested nor drawn; 6 and 7 repeat 4 and 5
// for BackgroundType 2.
inline constexpr std::size_t kKeyCount = 28;
inline constexpr std::array<RECT, kKeyCount> g_rcKeys { {
    MakeRect(116, 344, 95, 69), // 0  1 / REP
    MakeRect(211, 344, 94, 69), // 1  2 / RDM
    MakeRect(305, 344, 95, 69), // 2  3
    MakeRect(400, 344, 95, 69), // 3  4
    MakeRect(495, 344, 94, 69), // 4  5 / < DISC
    MakeRect(589, 344, 95, 69), // 5  6 / DISC >
    MakeRect(495, 344, 94, 69), // 6  key 5, second entry
    MakeRect(589, 344, 95, 69), // 7  key 6, second entry
    MakeRect(114, 413, 115, 69), // 8  FM
    MakeRect(114, 482, 115, 69), // 9  AM
    MakeRect(229, 413, 114, 138), // 10 SEEK and TRACK
    MakeRect(229, 413, 114, 69), // 11 SEEK up
    MakeRect(229, 482, 114, 69), // 12 TRACK down
    MakeRect(343, 413, 114, 69), // 13 CD
    MakeRect(343, 482, 114, 69), // 14 AUX
    MakeRect(457, 413, 114, 138), // 15 FOLDER up and down
    MakeRect(457, 413, 114, 69), // 16 FOLDER up
    MakeRect(457, 482, 114, 69), // 17 FOLDER down
    MakeRect(571, 413, 115, 69), // 18 BSM
    MakeRect(571, 482, 115, 69), // 19 INFO
    MakeRect(0, 344, 114, 138), // 20 VOL up and down
    MakeRect(0, 482, 114, 69), // 21 POWER
    MakeRect(0, 413, 114, 69), // 22 VOL down
    MakeRect(0, 344, 114, 69), // 23 VOL up
    MakeRect(686, 344, 114, 138), // 24 TUNE up and down
    MakeRect(686, 344, 114, 69), // 25 TUNE up
    MakeRect(686, 413, 114, 69), // 26 TUNE down
    MakeRect(686, 482, 114, 69), // 27 SETUP
} };

// Codes by entry; entries 6 and 7 send the codes of keys 5 and 6.
inline constexpr std::array<BYTE, kKeyCount> kKeyCodes { 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5C, 0x5D, 0x43, 0x44, 0,
    0x4D, 0x4E, 0x48, 0x4A, 0, 0x4F, 0x50, 0x52, 0x5E, 0, 0x41, 0xBF, 0x81, 0, 0xC1, 0xFF, 0x54 };
// The pressed picture of each entry; 0 for the four combined entries.
inline constexpr std::array<int, kKeyCount> kKeyPressedBitmaps { 132, 133, 134, 135, 136, 137, 198, 199, 142, 138, 0,
    208, 209, 141, 139, 0, 210, 211, 140, 144, 0, 214, 213, 212, 0, 215, 216, 217 };
// The touch order after keys 0-3 and the two disc keys.
inline constexpr std::array<int, 16> kKeyTouchOrderTail { 8, 9, 11, 12, 13, 14, 16, 17, 18, 19, 23, 22, 21, 25, 26,
    27 };

constexpr bool PointInRect(const RECT& rect, POINT point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}
