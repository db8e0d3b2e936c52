// The global state of one earlier library: the exported records, one
// instance each for every object, the decoded state of a profile that keeps
// one for the library (kSharedState), and the
// delivery lock under which a serial thread decodes, fills and calls the
// host (two objects would otherwise write the same records at once).
#pragma once

#include "CECommonFiles/Thread/StoppableLock.h"
#include "CEDLLCommonFiles/KAZNOK7EarlyDLL.h"
#include "KAZNOK7/Main/Early/EarlyDisplayState.h"

#include <mutex>

namespace early {

template <class Profile>
struct EarlyLibrary {
    typename Profile::AudioNormal audioNormal;
    AudioDiscInfo disc;
    AudioSetupValueInfo setupValue;
    typename Profile::ClockSetting clockSetting;
    AudioBTInfo bt;
    AudioIPODPlayInfo ipodPlay;
    AudioUSBPlayInfo usbPlay;
    AudioRadioInfo radio;
    typename Profile::MediaPlay mediaPlay;
    typename Profile::Strings strings;
    AHUSetTempInfo ahuSetTemp;
    typename Profile::AHUStatus ahuStatus;
    AHUCurrentTime ahuTime;
    typename Profile::ExternalTemp ahuExternalTemp;
    hg::AHUModeInfo ahuMode;
    typename Profile::ModuleStatus moduleStatus;
    KeyRecordInfo keyRecord;
    ModuleVersionInfo moduleVersion;
    ModuleIdInfo moduleId;

    // A library with kSharedState decodes into one state for all its objects.
    DecodedState decoded;

    CStoppableLock delivery;

    // Made on first use and never destroyed: nothing here has a destructor,
    // so a thread still stopping during unload finds it intact.
    static EarlyLibrary& Get()
    {
        static EarlyLibrary library;
        return library;
    }
};

}
