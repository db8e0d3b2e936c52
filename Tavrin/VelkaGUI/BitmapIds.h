// Tavrin's bitmap resources: ids 274..456, 17 numbers in between have no
// bitmap.
#pragma once

#include "CECommonFiles/UI/BitmapTable.h"

#include <array>

inline constexpr int kFirstBitmapId = 274;
inline constexpr int kLastBitmapId = 456;
inline constexpr int kBitmapCount = 166;

// Ranges of ids that have a resource (the gaps hold none).
inline constexpr std::array<BitmapIdRange, 11> kBitmapRanges { { { 274, 313 }, { 315, 322 }, { 324, 334 }, { 336, 350 },
    { 354, 359 }, { 361, 397 }, { 401, 402 }, { 404, 409 }, { 411, 411 }, { 414, 421 }, { 425, 456 } } };

// Bitmaps named by the drawing object itself, or by more than one painter.
enum BitmapId : int {
    IDB_BACKGROUND = 284,
    IDB_BT_ICON = 290,
    IDB_FIRMWARE_NOTICE = 297,
    IDB_PHONE_ICONS = 358, // 32 frames of 26x26: the phone lists' and the setup pages' marks
    IDB_TIMER_BUTTON = 437,
    IDB_AHU_BAR_BACKGROUND = 445,
    IDB_AUDIO_BAR_BT_ICONS = 450,
    IDB_AUDIO_BAR_BACKGROUND = 451,
    IDB_BAR_MOVE_BUTTON = 456,
};

// TRUE for the ids that have a bitmap resource.
bool IsBitmapId(int id);
