// What the overlay window shows: the full screen, nothing, or one of the two
// 800x48 bars.
#pragma once

enum DisplayType : int {
    DISPLAY_FULL = 0,
    DISPLAY_HIDDEN = 1,
    DISPLAY_AHU_BAR = 2,
    DISPLAY_AUDIO_BAR = 3,
};
