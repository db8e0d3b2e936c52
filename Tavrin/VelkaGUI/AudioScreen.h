// The screen the drawing object shows for the head unit, shared by the
// full-screen audio painters and the audio bar.
#pragma once

enum AudioScreen : int {
    SCREEN_OFF = 0,
    SCREEN_SOURCE = 1,
    SCREEN_SETUP = 2,
    SCREEN_PHONE = 3,
};
