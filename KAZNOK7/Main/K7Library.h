// The global state of one K7 bridge library: decoded state, the exported
// records and the delivery lock. Shared by every object the library makes.
//
// Each object has its own serial thread, so two objects would decode into
// and rewrite the same records at once: a thread decodes, converts and calls
// the host only while it holds `delivery`, which makes the library's
// callbacks one at a time, as a host expects. The records are rewritten in
// place (a getter's address must stay what it was); the host reads them
// without a lock, as it always did.
#pragma once

#include "CECommonFiles/Thread/StoppableLock.h"
#include "KAZNOK7/Main/K7State.h"

#include <mutex>
#include <type_traits>

template <class Profile>
struct K7Library {
    // State of the decoders.
    K7DisplayState display;
    ClimateInfo climate;
    K7ModuleInfo module;
    PictureInfo picture;
    // Last key codes of CAN 0x051 and 0x06B, for their change test.
    int lastKey051 { -1 };
    int lastKey06B { -1 };

    // Exported records.
    typename Profile::AudioNormal audioNormal;
    AudioSetupValueInfo setupValue;
    AudioClockSettingInfo clockSetting;
    AudioBTInfo bt;
    AudioIPODPlayInfo ipodPlay;
    AudioUSBPlayInfo usbPlay;
    AudioMyMusicPlayInfo myMusicPlay;
    AudioDiscInfo disc;
    AudioRadioInfo radio;
    AudioMediaPlayInfo mediaPlay;
    AudioStringData strings;
    AHUCurrentTime ahuTime;
    AHUExternaltempInfo ahuExternalTemp;
    AHUSetTempInfo ahuSetTemp;
    AHUStatusInfo ahuStatus;
    AHUModeInfo ahuMode;
    ModuleStatusInfo moduleStatus;
    ModuleVersionInfo moduleVersion;
    ModuleIdInfo moduleId;
    KeyRecordInfo keyRecord;
    PictureInfo hostPicture;

    CStoppableLock delivery;

    // Made on first use and never destroyed: nothing here has a destructor,
    // so a thread still stopping during unload finds it intact.
    static K7Library& Get()
    {
        static K7Library library;
        return library;
    }
};
