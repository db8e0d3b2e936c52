// The decisions of the main dialog's listener methods that depend on nothing
// but their inputs: where a climate report moves the overlay, and what a
// change of the head unit's audio mode broadcasts. The dialog applies them.
#pragma once

#include "platform/Types.h"

// The overlay's display states.
enum class EVelkaDisplay : int { Full = 0, AHUBar = 1, Hidden = 2 };
// As the display state is kept (an int, shared with the other threads).
inline constexpr int kDisplayFull = static_cast<int>(EVelkaDisplay::Full);
inline constexpr int kDisplayAHUBar = static_cast<int>(EVelkaDisplay::AHUBar);

enum class EAHUAction { None, ShowFull, ShowAHUBar, Hide, SetAutoHideTimer };

struct AHUDecision {
    EAHUAction action { EAHUAction::None };
    bool killAutoHideTimer { false };
    int hold { 0 }; // the climate-hold flag afterwards
    int bar { 0 }; // the climate-bar flag afterwards
    int trace { 0 }; // n of the "----n----" trace; 0: none
};

// The climate display rule for mode byte `mode` and flag byte `flag` (12 or
// 13 with 0x40 asks for the full screen; 'L' and 'M' hide).
AHUDecision DecideAHUDisplay(EVelkaDisplay state, int hold, int bar, BYTE mode, BYTE flag);

// Sources whose mode becomes the dialog's last media mode.
bool IsMediaAudioMode(int mode);

struct ModeBroadcasts {
    int speaker { -1 }; // WM_VELKA_SPKONOFF's wParam; -1: not sent
    int aux { 0 }; // WM_VELKA_AUXONOFF's wParam
    int lastMediaMode { 0 }; // afterwards
};

// What a change to audio mode `mode` broadcasts; `lastMediaMode` is the
// last media mode with `mode` already noted (IsMediaAudioMode).
ModeBroadcasts DecideModeBroadcasts(int mode, int lastMediaMode);
