// A bridge library that lacks KAZNOK7_SendKey: binding must fail without a
// trace and leave it loaded.
#include "CEDLLCommonFiles/KAZNOK7Bridge.h"

extern "C" {
// Exported under its plain C name, so that a lookup by name finds it even where symbols are hidden
// by default. It hands out id 1 and reports 0, as the other calls here do.
__attribute__((visibility("default"))) int KAZNOK7_Create(int* id)
{
    *id = 1;
    return 0;
}
__attribute__((visibility("default"))) int KAZNOK7_Init(int, int, int, const DeviceConfig*) { return 0; }
__attribute__((visibility("default"))) int KAZNOK7_RegisterCallbacks(int, const K7CallbackTable*, void*) { return 0; }
__attribute__((visibility("default"))) int KAZNOK7_Remove(int) { return 0; }
// Pastes the name behind KAZNOK7_: GetAudioBTInfo becomes KAZNOK7_GetAudioBTInfo, returning a null
// AudioBTInfo pointer.
#define VELKA_GETTER(name, type)                                                                                       \
    __attribute__((visibility("default"))) const type* KAZNOK7_##name(int) { return nullptr; }
// Keep this list complete: with another getter absent, binding could fail for that one and the
// test would no longer show the effect of KAZNOK7_SendKey.
VELKA_GETTER(GetAudioNormalInfo, AudioNormalInfo)
VELKA_GETTER(GetAudioSetupValueInfo, AudioSetupValueInfo)
VELKA_GETTER(GetAudioClockSettingInfo, AudioClockSettingInfo)
VELKA_GETTER(GetAudioBTInfo, AudioBTInfo)
VELKA_GETTER(GetAudioIPODPlayInfo, AudioIPODPlayInfo)
VELKA_GETTER(GetAudioUSBPlayInfo, AudioUSBPlayInfo)
VELKA_GETTER(GetAudioMyMusicPlayInfo, AudioMyMusicPlayInfo)
VELKA_GETTER(GetAudioRadioInfo, AudioRadioInfo)
VELKA_GETTER(GetAudioMediaPlayInfo, AudioMediaPlayInfo)
VELKA_GETTER(GetAudioStringData, AudioStringData)
VELKA_GETTER(GetAHUCurrentTime, AHUCurrentTime)
VELKA_GETTER(GetAHUExternaltempInfo, AHUExternaltempInfo)
}
