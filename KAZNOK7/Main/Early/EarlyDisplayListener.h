// How an earlier library's display database reports a change: one method per
// exported record. A main object hears those its library's routes and
// table have (EarlyProfile.h); a method a library's database never calls
// answers 1 here.
#pragma once

#include "KAZNOK7/Main/Early/EarlyDisplayState.h"

namespace early {

class IEarlyDisplayListener {
public:
    virtual int NotifyAudioNormalInfo(const DisplayState*) { return 1; }
    virtual int NotifyAudioDiscInfo(const DisplayState*) { return 1; }
    virtual int NotifyAudioSetupValueInfo(const DisplayState*) { return 1; }
    virtual int NotifyAudioClockSettingInfo(const DisplayState*) { return 1; }
    virtual int NotifyAudioBTInfo(const DisplayState*) { return 1; }
    virtual int NotifyAudioIPODPlayInfo(const DisplayState*) { return 1; }
    virtual int NotifyAudioUSBPlayInfo(const DisplayState*) { return 1; }
    virtual int NotifyAudioRadioInfo(const DisplayState*) { return 1; }
    virtual int NotifyAudioMediaPlayInfo(const DisplayState*) { return 1; }
    virtual int NotifyAudioStringData(const DisplayState*) { return 1; }
    virtual int NotifyAHUSetTempInfo(const ClimateState*) { return 1; }
    virtual int NotifyAHUStatusInfo(const ClimateState*) { return 1; }
    virtual int NotifyAHUCurrentTime(const ClimateState*) { return 1; }
    virtual int NotifyAHUExternaltempInfo(const ClimateState*) { return 1; }
    virtual int NotifyAHUShowRequest() { return 1; }
    virtual int NotifyAHUModeInfo(const ClimateState*) { return 1; }
    virtual int NotifyModuleStatusInfo(const ModuleState*) { return 1; }
    virtual int NotifyKeyRecord(const ModuleState*) { return 1; }
    virtual int NotifyModuleVersion(const ModuleState*) { return 1; }
    virtual int NotifyKeyEvent(int, int) { return 1; }
    virtual int NotifyModuleIdInfo(const ModuleState*) { return 1; }
    virtual ~IEarlyDisplayListener() = default;
};

}
