// A Zaziziv display listener that does what the dialog's does with the
// records (copies them) and notes which slot was called with what.
#pragma once

#include "VelkaGUI/Comm/Zaziziv/IVuvazidDisplayListener.h"

#include <atomic>
#include <vector>

namespace velka::test {

class CopyingVuvazidListener : public IVuvazidDisplayListener {
public:
    enum Slot {
        kAudioMode,
        kAudioStatus,
        kDeviceStatus,
        kSoundSettings,
        kRadioInfo,
        kTextData,
        kDiscTime,
        kFileTime,
        kPhoneStatus,
        kAudioInfo,
        kAHUStatus,
        kAHUTemperature,
        kKeyState,
        kHeadlight,
        kIllumination,
        kButton,
        kModuleVersion,
    };

    std::vector<int> slots; // in call order
    // How many slots were called: another thread may wait on it, and then
    // reads the rest once the caller's thread has stopped.
    std::atomic<int> calls { 0 };
    int value { -1 }; // the last button or version
    VuvazidAudioInfo audio;
    VuvazidAHUInfo ahu;
    VuvazidModuleStatusInfo status;

    int OnAudioMode(const VuvazidAudioInfo* info) override { return Audio(kAudioMode, info); }
    int OnAudioStatus(const VuvazidAudioInfo* info) override { return Audio(kAudioStatus, info); }
    int OnDeviceStatus(const VuvazidAudioInfo* info) override { return Audio(kDeviceStatus, info); }
    int OnSoundSettings(const VuvazidAudioInfo* info) override { return Audio(kSoundSettings, info); }
    int OnRadioInfo(const VuvazidAudioInfo* info) override { return Audio(kRadioInfo, info); }
    int OnTextData(const VuvazidAudioInfo* info) override { return Audio(kTextData, info); }
    int OnDiscTime(const VuvazidAudioInfo* info) override { return Audio(kDiscTime, info); }
    int OnFileTime(const VuvazidAudioInfo* info) override { return Audio(kFileTime, info); }
    int OnPhoneStatus(const VuvazidAudioInfo* info) override { return Audio(kPhoneStatus, info); }
    int OnAudioInfo(const VuvazidAudioInfo* info) override { return Audio(kAudioInfo, info); }
    int OnAHUStatus(const VuvazidAHUInfo* info) override { return Climate(kAHUStatus, info); }
    int OnAHUTemperature(const VuvazidAHUInfo* info) override { return Climate(kAHUTemperature, info); }
    int OnKeyState(const VuvazidAHUInfo* info) override { return Climate(kKeyState, info); }
    int OnHeadlight(const VuvazidAHUInfo* info) override { return Climate(kHeadlight, info); }
    int OnIllumination(const VuvazidModuleStatusInfo* info) override
    {
        slots.push_back(kIllumination);
        status = *info;
        ++calls;
        return 1;
    }
    int OnButton(int button) override { return Value(kButton, button); }
    int OnModuleVersion(int version) override { return Value(kModuleVersion, version); }

private:
    int Audio(Slot slot, const VuvazidAudioInfo* info)
    {
        slots.push_back(slot);
        audio = *info;
        ++calls;
        return 1;
    }
    int Climate(Slot slot, const VuvazidAHUInfo* info)
    {
        slots.push_back(slot);
        ahu = *info;
        ++calls;
        return 1;
    }
    int Value(Slot slot, int v)
    {
        slots.push_back(slot);
        value = v;
        ++calls;
        return 1;
    }
};

}
