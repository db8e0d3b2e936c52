// Numbers more than one of the overlay's painters use: text, lists, the
// volume, the climate unit's sheets and the Bluetooth states.
#pragma once

#include "platform/Types.h"

inline constexpr int kTextWeight = 400;
inline constexpr int kListRows = 3; // rows on a list or menu page
inline constexpr int kPlayMarkFrame = 2; // the list icon sheet's "playing" mark
inline constexpr int kVolumeMax = 45;

// Bluetooth states with a picture: 1 linked, 2 linked with a download, 3 call.
inline constexpr int kFirstBTState = 1;
inline constexpr int kCallBTState = 3;

// Climate sheets. Digit sheets: ten glyphs side by side, then the extra one
// (minus sign or decimal point) at 10 x the glyph width.
//
//   x: 0    w    2w        9w   10w
//      | 0  | 1  | ...    | 9  | - or . |
inline constexpr int kExtraGlyph = 10;
inline constexpr int kAirflowEmptyFrame = 6; // air-flow modes 1..6, anything else empty
inline constexpr int kFanLevels = 9; // 0..8 bars lit
inline constexpr int kLampOn = 1;
inline constexpr int kAutoFrame = 0;
inline constexpr int kDualFrame = 1;
inline constexpr int kHighFrame = 0;
inline constexpr int kLowFrame = 1;
// The climate unit's power states: 0 off, 1 on; others keep the set points
// but light nothing.
inline constexpr int kClimateOff = 0;
inline constexpr int kClimateOn = 1;
