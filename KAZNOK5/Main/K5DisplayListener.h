// What the decoder tells its main object, one call per decoded message, on
// the serial thread; every result is ignored by the decoder.
#pragma once

#include "CEDLLCommonFiles/KAZNOK5Bridge.h"

template <class Profile>
class IK5DisplayListener {
public:
    using Version = typename Profile::Version;
    using Status = typename Profile::Status;
    using Key = typename Profile::Key;
    using Screen = typename Profile::Screen;

    virtual ~IK5DisplayListener() = default;
    virtual int OnModuleVersion(const Version* record) = 0; // 0x2000, 0x2004
    virtual int OnModuleIdInfo(const k5::ModuleIdInfo* record) = 0; // 0x2009
    virtual int OnModuleStatusInfo(const Status* record) = 0; // 0x2001
    virtual int OnScreenData(const Screen* record) = 0; // 0x6000, a whole screen
    virtual int OnModuleKey(const Key* record) = 0; // 0x2003
    // 0x2001 whose first flag changed; before OnModuleStatusInfo.
    virtual int TriggerResend(const Status* record) = 0;
    virtual int OnDisplayCode200E(int /*code*/) { return 1; } // kHasDisplayCode
};
