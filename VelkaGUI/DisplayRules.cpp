/*
 * Computes what the overlay and the audio broadcasts should do and keeps no state of its own. Each
 * result carries the flags or the last media mode as they stand afterwards, so the caller has to
 * store them as well as act. Branch order matters in both rules, because the tests overlap.
 */
#include "VelkaGUI/DisplayRules.h"

#include "VelkaGUI/Comm/Zaziziv/AudioModes.h"

namespace {

constexpr BYTE kModeHideL = 'L';
constexpr BYTE kModeHideM = 'M';
constexpr BYTE kModeFull12 = 12;
constexpr BYTE kModeFull13 = 13;
constexpr BYTE kFlagFull = 0x40;
constexpr BYTE kModeQuiet28 = 28;
constexpr BYTE kModeQuiet29 = 29;

}

AHUDecision DecideAHUDisplay(EVelkaDisplay state, int hold, int bar, BYTE mode, BYTE flag)
{
    const bool hides = mode == kModeHideL || mode == kModeHideM;
    const bool fullMode = mode == kModeFull12 || mode == kModeFull13;
    const bool fullRequest = fullMode && flag == kFlagFull;
    const bool quiet = mode == kModeQuiet28 || mode == kModeQuiet29;
    AHUDecision d { EAHUAction::None, false, hold, bar, 0 };

    if (state == EVelkaDisplay::Hidden) {
        if (hides) {
            // While a hold is on, the bar flag survives a hide report.
            if (hold == 0)
                d.bar = 0;
        } else if (fullRequest) {
            // Values are action, timer kill, hold, bar and trace. Hold 1 sends later reports for a
            // visible overlay to the last branch below.
            d = { EAHUAction::ShowFull, true, 1, 0, 6 };
        } else if (!fullMode) {
            // Quiet modes count here too: mode 28 brings up the bar from Hidden. Mode 12 without
            // 0x40 changes nothing.
            d = { EAHUAction::ShowAHUBar, false, 0, 1, 1 };
        }
        return d;
    }
    if (hold == 0) {
        if (fullRequest) {
            d.action = EAHUAction::ShowFull;
            d.killAutoHideTimer = true;
            d.hold = 1;
            d.trace = 7;
        } else if (hides) {
            d.action = EAHUAction::Hide;
        } else if (!fullMode) {
            // Quiet modes differ only in the trace number here; with bar 1 the timer is set either
            // way.
            d.action = bar == 1 ? EAHUAction::SetAutoHideTimer : EAHUAction::None;
            d.trace = quiet ? 2 : 3;
        }
        return d;
    }
    // During a hold a full-screen request hides the overlay instead of showing it, and both flags
    // stay as passed in.
    if (hides || fullRequest)
        d.action = EAHUAction::Hide;
    else if (!fullMode && !quiet) {
        d.action = EAHUAction::SetAutoHideTimer;
        d.trace = 4;
    }
    return d;
}

bool IsMediaAudioMode(int mode)
{
    switch (mode) {
    case kAudioModeRadio:
    case kAudioModeCdTrack:
    case kAudioModeCdFilePlay:
    case kAudioModeCdFileList:
    case kAudioModeAux:
    case kAudioModeUsbFilePlay:
    case kAudioModeUsbFileList:
    case kAudioModeIPodFilePlay:
    case kAudioModeIPodFileList:
    case kAudioModeIPodMenu:
        return true;
    default:
        return false;
    }
}

ModeBroadcasts DecideModeBroadcasts(int mode, int lastMediaMode)
{
    ModeBroadcasts b { -1, mode == kAudioModeAux ? 1 : 0, lastMediaMode };
    // Tested before IsMediaAudioMode, which is also true for AUX and would give speaker 1.
    if (mode == kAudioModeAux)
        b.speaker = 0;
    else if (IsMediaAudioMode(mode))
        b.speaker = 1;
    else if (mode == kAudioModePhoneMessage || mode == kAudioModeCall || mode == kAudioModePrivateCall)
        b.speaker = -1; // phone screens leave the speaker as it is
    else if (lastMediaMode == kAudioModeAux) {
        // After AUX, a non-media screen keeps the speaker at 0; only the no-source mode forgets
        // AUX and gives 1.
        if (mode == kAudioModeNoSource) {
            b.lastMediaMode = 0;
            b.speaker = 1;
        } else {
            b.speaker = 0;
        }
    } else {
        b.speaker = 1;
    }
    return b;
}
