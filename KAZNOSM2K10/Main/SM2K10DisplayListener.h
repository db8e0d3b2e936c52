// What the SM display database reports, in the order of the slots; the
// main object turns each into one entry of the host's table. Results are
// ignored.
#pragma once

#include "CEDLLCommonFiles/KAZNOSM2K10DLL.h"

template <class Profile>
class ISM2K10DisplayListener {
public:
    using TextInfo = typename Profile::DisplayTextInfo;

    virtual ~ISM2K10DisplayListener() = default;

    virtual int Reserved() { return 1; } // nothing calls it
    virtual int OnModuleVersion(const sm::ModuleVersionInfo* record) = 0;
    virtual int OnModuleIdInfo(const sm::ModuleIdInfo* record) = 0;
    virtual int OnDisplayText(const TextInfo* record) = 0;
    virtual int OnDisplayText2(const sm::DisplayText2Info* record) = 0;
    virtual int OnDisplayText3(const sm::DisplayText3Info* record) = 0;
    virtual int OnDisplayCommand() = 0;
    virtual int OnModuleStatusInfo(const sm::ModuleStatusInfo* record) = 0;
    virtual int OnCan558(int state, const sm::ModuleStatusInfo* record) = 0;
    virtual int OnCan5B8() = 0;
    virtual int OnCan58F2(int flag, int value) = 0;
    virtual int OnCan58F(int a, int b) = 0;
    virtual int OnKeyEvent(int low, int high) = 0;
};
