// VelkaGUI's 78 bitmap resources: ids 129..231, with gaps. Pairs such as
// 129/200 and 136/198 hold the same picture; the program still loads and
// chooses them separately (by BackgroundType).
#pragma once

#include "CECommonFiles/UI/BitmapTable.h"

#include <array>

inline constexpr int kVelkaBitmapCount = 78;

// Ranges of ids that have a resource, loaded in this order.
inline constexpr std::array<BitmapIdRange, 14> kVelkaBitmapRanges { { { 129, 129 }, { 132, 142 }, { 144, 144 },
    { 146, 150 }, { 152, 160 }, { 162, 162 }, { 164, 165 }, { 167, 167 }, { 169, 169 }, { 180, 181 }, { 183, 188 },
    { 191, 200 }, { 203, 203 }, { 205, 231 } } };

enum VelkaBitmapId : int {
    IDB_VELKA_BACKGROUND = 129,
    IDB_VELKA_BACKGROUND_ALT = 200,
    IDB_LOGO_SCREEN = 218,
    IDB_SOURCE_BACK = 147,
    IDB_SOURCE_BACK_ALT = 203,
    IDB_MENU_BACK = 146,
    IDB_MENU_BACK_ALT = 205,
    IDB_FILE_ICON = 219,
    IDB_FOLDER_ICON = 220,
    IDB_DEVICE_ICONS = 148,
    IDB_SOURCE_TITLES = 149,
    IDB_VOLUME_ICONS = 150,
    IDB_VELKA_BT_ICON = 197,
    IDB_CALL_ICON = 224,
    IDB_SETUP_PANEL = 152,
    IDB_SETUP_BUTTONS = 153,
    IDB_DEFAULT_RETURN = 158, // two frames: default, then return
    IDB_TONE_PANEL = 154,
    IDB_TONE_ROWS = 155,
    IDB_TONE_KNOB = 159,
    IDB_POS_PANEL = 156,
    IDB_POS_ROWS = 160,
    IDB_POSITION_MARK = 222,
    IDB_EQ_PANEL = 157,
    IDB_EQ_BUTTONS = 162,
    IDB_CHECK_MARK = 223,
    IDB_SUR_PANEL = 206,
    IDB_SUR_BUTTONS = 207,
    IDB_LIST_ROWS = 221,
    IDB_EQ_MODES = 164,
    IDB_STEREO_LABEL = 165,
    IDB_PLAY_MODES = 167,
    IDB_SCROLL_ARROWS = 169,
    IDB_PRESET_CHANNELS = 180,
    IDB_BSM_LABEL = 181,
    IDB_PHONE_MENU_PANEL = 191,
    IDB_PHONE_MENU_BUTTONS = 192,
    IDB_PHONE_REG_PANEL = 193,
    IDB_PHONE_LIST_PANEL = 194,
    IDB_PHONE_ENTRY_PANEL = 195,
    IDB_PHONE_ENTRY_BUTTONS = 196,
    IDB_VELKA_AHU_BAR_BACKGROUND = 228,
    IDB_AHU_BAR_LEFT_TEMP = 229,
    IDB_AHU_BAR_RIGHT_TEMP = 231,
    IDB_AHU_BAR_FAN = 226,
    IDB_AHU_BAR_OUTSIDE_TEMP = 230,
    IDB_AHU_BAR_AIR_DIRECTION = 225,
    IDB_AHU_BAR_AUTO_AC = 227,
    IDB_LEFT_TEMP = 183,
    IDB_RIGHT_TEMP = 184,
    IDB_FAN = 185,
    IDB_OUTSIDE_TEMP = 186,
    IDB_AIR_DIRECTION = 187,
    IDB_AUTO_AC = 188,
};

// The key colour of the keyed copies (check mark and the like).
inline constexpr COLORREF kVuvazidKeyColour = 0x000C1928; // RGB(40, 25, 12)

// The frames of IDB_DEFAULT_RETURN.
inline constexpr int kDefaultFrame = 0;
inline constexpr int kReturnFrame = 1;
inline constexpr int kDefaultReturnFrames = 2;
