// What the Zaziziv display database reports, one method per decoded message,
// on the link thread. The records belong to the database: a listener copies
// what it keeps before it returns. Each returns 1 when the screen changed.
#pragma once

#include "VelkaGUI/Comm/Zaziziv/VuvazidAHUInfo.h"
#include "VelkaGUI/Comm/Zaziziv/VuvazidAudioInfo.h"
#include "VelkaGUI/Comm/Zaziziv/VuvazidModuleStatusInfo.h"

class IVuvazidDisplayListener {
public:
    virtual int OnAudioMode(const VuvazidAudioInfo* info) = 0; // 0x3180
    virtual int OnAudioStatus(const VuvazidAudioInfo* info) = 0; // 0x308B
    virtual int OnDeviceStatus(const VuvazidAudioInfo* info) = 0; // 0x3186
    virtual int OnSoundSettings(const VuvazidAudioInfo* info) = 0; // 0x3181
    virtual int OnRadioInfo(const VuvazidAudioInfo* info) = 0; // 0x3182
    virtual int OnTextData(const VuvazidAudioInfo* info) = 0; // 0x3480, a complete text
    virtual int OnDiscTime(const VuvazidAudioInfo* info) = 0; // 0x318C
    virtual int OnFileTime(const VuvazidAudioInfo* info) = 0; // 0x318D
    virtual int OnPhoneStatus(const VuvazidAudioInfo* info) = 0; // 0x318E
    virtual int OnAudioInfo(const VuvazidAudioInfo* info) = 0; // no message calls it
    virtual int OnAHUStatus(const VuvazidAHUInfo* info) = 0; // 0x3183
    virtual int OnAHUTemperature(const VuvazidAHUInfo* info) = 0; // 0x3187
    virtual int OnKeyState(const VuvazidAHUInfo* info) = 0; // 0x3581
    virtual int OnHeadlight(const VuvazidAHUInfo* info) = 0; // 0x3184
    virtual int OnIllumination(const VuvazidModuleStatusInfo* info) = 0; // 0x2001
    virtual int OnButton(int button) = 0; // 0x3188
    virtual int OnModuleVersion(int versionTenths) = 0; // 0x2000

    virtual ~IVuvazidDisplayListener() = default;
};
