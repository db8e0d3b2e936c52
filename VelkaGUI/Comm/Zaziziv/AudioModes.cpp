/*
 * Looks a mode number up in a fixed list and answers 1 or 0, so a mode counts as known only while
 * it stands in that list.
 */
#include "VelkaGUI/Comm/Zaziziv/AudioModes.h"

#include <algorithm>
#include <iterator>

namespace {

// The order is free, but a mode constant added to the header must be added here too.
constexpr int kKnownModes[] = {
    kAudioModeRadio,
    kAudioModeCdTrack,
    kAudioModeCdFilePlay,
    kAudioModeUsbFilePlay,
    kAudioModeIPodFilePlay,
    kAudioModeCdFileList,
    kAudioModeUsbFileList,
    kAudioModeIPodFileList,
    kAudioModeIPodMenu,
    kAudioModeAux,
    kAudioModeMessage,
    kAudioModeSetup,
    kAudioModeTone,
    kAudioModePosition,
    kAudioModeEqualizer,
    kAudioModeSurround,
    kAudioModePhoneMessage,
    kAudioModeCall,
    kAudioModePhoneMenu,
    kAudioModePhoneList,
    kAudioModePrivateCall,
    kAudioModePhoneRegistration,
    kAudioModePhoneEntry,
    kAudioModeNoSource,
};

}

int IsKnownAudioMode(int mode)
{
    // The list holds 16 and 20, not the raw 8 and 12, so pass the mode after OnCan180 has mapped
    // it.
    return std::find(std::begin(kKnownModes), std::end(kKnownModes), mode) != std::end(kKnownModes) ? 1 : 0;
}
