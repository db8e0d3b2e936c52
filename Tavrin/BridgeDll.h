// The bridge library, loaded at run time by name. CDllModule owns the
// library handle; CKAZNOK7DLL binds the seventeen exports.
#pragma once

#include "CEDLLCommonFiles/KAZNOK7Bridge.h"
#include "platform/module/Module.h"

#include <atomic>

class CDllModule {
public:
    CDllModule() = default;
    virtual ~CDllModule();
    CDllModule(const CDllModule&) = delete;
    CDllModule& operator=(const CDllModule&) = delete;

    virtual BOOL Load(LPCWSTR path) = 0;

    // Read on the bridge's thread by every data handler.
    BOOL IsLoaded() const { return m_hModule.load() != nullptr; }
    void Free();

protected:
    std::atomic<HMODULE> m_hModule { nullptr };
};

class CKAZNOK7DLL : public CDllModule {
public:
    // TRUE when the library loaded and every export was found. A library
    // that lacks one stays loaded; only a library that cannot be loaded at
    // all traces, once per export.
    BOOL Load(LPCWSTR path) override;

    KAZNOK7_CreateFn Create { nullptr };
    KAZNOK7_InitFn Init { nullptr };
    KAZNOK7_RemoveFn Remove { nullptr };
    KAZNOK7_SendKeyFn SendKey { nullptr };
    KAZNOK7_RegisterCallbacksFn RegisterCallbacks { nullptr };
    KAZNOK7_GetAudioNormalInfoFn GetAudioNormalInfo { nullptr };
    KAZNOK7_GetAudioSetupValueInfoFn GetAudioSetupValueInfo { nullptr };
    KAZNOK7_GetAudioClockSettingInfoFn GetAudioClockSettingInfo { nullptr };
    KAZNOK7_GetAudioBTInfoFn GetAudioBTInfo { nullptr };
    KAZNOK7_GetAudioIPODPlayInfoFn GetAudioIPODPlayInfo { nullptr };
    KAZNOK7_GetAudioUSBPlayInfoFn GetAudioUSBPlayInfo { nullptr };
    KAZNOK7_GetAudioMyMusicPlayInfoFn GetAudioMyMusicPlayInfo { nullptr };
    KAZNOK7_GetAudioRadioInfoFn GetAudioRadioInfo { nullptr };
    KAZNOK7_GetAudioMediaPlayInfoFn GetAudioMediaPlayInfo { nullptr };
    KAZNOK7_GetAudioStringDataFn GetAudioStringData { nullptr };
    KAZNOK7_GetAHUCurrentTimeFn GetAHUCurrentTime { nullptr };
    KAZNOK7_GetAHUExternaltempInfoFn GetAHUExternaltempInfo { nullptr };
};
