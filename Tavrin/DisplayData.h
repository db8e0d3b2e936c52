// The stored head-unit records and the lock that keeps writers and painters
// apart.
//
// The bridge's handlers write the records on the bridge's thread; the UI
// thread paints from them. Every store, every snapshot-copy-compare and every
// paint holds the data lock, so a painter never sees half a record. The lock
// is never held while showing, sending, posting or calling the library;
// invalidating may happen under it, as that never waits for the UI thread.
#pragma once

#include "CEDLLCommonFiles/KAZNOK7DLL.h"

#include <mutex>

extern AudioNormalInfo g_AudioNormalInfo;
extern AudioSetupValueInfo g_AudioSetupValueInfo;
extern AudioClockSettingInfo g_AudioClockSettingInfo;
extern AudioBTInfo g_AudioBTInfo;
extern AudioIPODPlayInfo g_AudioIPODPlayInfo;
extern AudioUSBPlayInfo g_AudioUSBPlayInfo;
extern AudioMyMusicPlayInfo g_AudioMyMusicPlayInfo;
extern AudioDiscInfo g_AudioDiscInfo;
extern AudioRadioInfo g_AudioRadioInfo;
extern AudioMediaPlayInfo g_AudioMediaPlayInfo;
extern AudioStringData g_AudioStringData;
extern AHUSetTempInfo g_AHUSetTempInfo;
extern AHUStatusInfo g_AHUStatusInfo;
extern AHUCurrentTime g_AHUCurrentTime;
extern AHUExternaltempInfo g_AHUExternaltempInfo;
extern AHUModeInfo g_AHUModeInfo;
extern ModuleStatusInfo g_ModuleStatusInfo;

class CDisplayData {
public:
    CDisplayData() = default;
    virtual ~CDisplayData() = default;

    // The stored records, whatever object they are asked of. Readers on the
    // UI thread hold the data lock (OnPaint does) while they read.
    AudioNormalInfo* GetAudioNormalInfo() { return &g_AudioNormalInfo; }
    AudioSetupValueInfo* GetAudioSetupValueInfo() { return &g_AudioSetupValueInfo; }
    AudioClockSettingInfo* GetAudioClockSettingInfo() { return &g_AudioClockSettingInfo; }
    AudioBTInfo* GetAudioBTInfo() { return &g_AudioBTInfo; }
    AudioIPODPlayInfo* GetAudioIPODPlayInfo() { return &g_AudioIPODPlayInfo; }
    AudioUSBPlayInfo* GetAudioUSBPlayInfo() { return &g_AudioUSBPlayInfo; }
    AudioMyMusicPlayInfo* GetAudioMyMusicPlayInfo() { return &g_AudioMyMusicPlayInfo; }
    AudioDiscInfo* GetAudioDiscInfo() { return &g_AudioDiscInfo; }
    AudioRadioInfo* GetAudioRadioInfo() { return &g_AudioRadioInfo; }
    AudioMediaPlayInfo* GetAudioMediaPlayInfo() { return &g_AudioMediaPlayInfo; }
    AudioStringData* GetAudioStringData() { return &g_AudioStringData; }
    AHUSetTempInfo* GetAHUSetTempInfo() { return &g_AHUSetTempInfo; }
    AHUStatusInfo* GetAHUStatusInfo() { return &g_AHUStatusInfo; }
    AHUExternaltempInfo* GetAHUExternaltempInfo() { return &g_AHUExternaltempInfo; }
    AHUModeInfo* GetAHUModeInfo() { return &g_AHUModeInfo; }
    ModuleStatusInfo* GetModuleStatusInfo() { return &g_ModuleStatusInfo; }

    // The audio mode of the stored main record, read under the data lock; so
    // never called with the lock held (painters read the record directly).
    int GetAudioMode();

    // The one lock of the records and the text histories. Not recursive:
    // nothing that runs under it takes it again.
    static std::mutex& DataLock();

    // Whole-record copy under the lock; returns the record as it was, so the
    // caller compares without reading the stored copy again unlocked.
    template <typename Record>
    static Record Store(Record* stored, const Record& delivered)
    {
        std::lock_guard lock(DataLock());
        Record previous = *stored;
        *stored = delivered;
        return previous;
    }
    // A copy taken under the lock.
    template <typename Record>
    static Record Snapshot(const Record* stored)
    {
        std::lock_guard lock(DataLock());
        return *stored;
    }
};
