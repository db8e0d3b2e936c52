// Where the screen recognisers send what they find: the host's entries in
// the library, a recorder in tests. Every method defaults to nothing.
#pragma once

#include "platform/Types.h"

class IK5ScreenReport {
public:
    virtual ~IK5ScreenReport() = default;

    // Layout B: OnScreenState (screen id, text), or with the sub-flag and
    // icon flag where the profile has a display code; OnVolumeShown.
    virtual void ScreenState(int /*screenId*/, const WCHAR* /*text*/) { }
    virtual void ScreenStateFlags(int /*screenId*/, int /*subFlag*/, int /*iconFlag*/, const WCHAR* /*text*/) { }
    virtual void VolumeShown(int /*shown*/) { }

    // Layout A: OnScreenState (state, text, screen id), OnClimateScreen,
    // OnScreenEvent.
    virtual void ScreenStateA(int /*state*/, const WCHAR* /*text*/, int /*screenId*/) { }
    virtual void ClimateScreen() { }
    virtual void ScreenEvent() { }
};
