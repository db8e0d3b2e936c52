// The main object of a K7 bridge library: owns the link and the display
// database, turns decoded state into the exported records and calls the
// host's entries.
//
//   module --> CK7Serial --> CK7DisplayDB --> CK7Main (listener)
//                                               | record rewritten in place
//                                               v
//                                   host entry (context, &record)
//
// Threads: Init, Deinit, RegisterCallbacks and SendKey on host threads; the
// listener operations on the serial thread, under the library's delivery
// lock. The table and context are one pair behind a small lock, copied out
// before an entry runs, so no lock of this object is held inside the host.
#pragma once

#include "CECommonFiles/DLL/CallbackBinding.h"
#include "CECommonFiles/DLL/DLLObject.h"
#include "CEDLLCommonFiles/KAZNOK7Bridge.h"
#include "KAZNOK7/Main/K7DisplayDB.h"
#include "KAZNOK7/Main/K7Serial.h"

#include <mutex>

template <class Profile>
class CK7Main : public IDLLObject, public IK7DisplayListener {
public:
    using Library = K7Library<Profile>;

    explicit CK7Main(Library& library = Library::Get());
    ~CK7Main() override;

    BOOL Init(int port, int baud, const DeviceConfig* config) override;
    BOOL Deinit() override;
    BOOL IsOwnThread() const override { return SerialLink.IsSerialThread(); }

    BOOL RegisterCallbacks(const K7CallbackTable* table, void* context);
    // 1 when the key frame was written to the port, else 0.
    BYTE SendKey(int key, int state, BYTE extra);

    int OnAudioNormalChanged(const K7DisplayState* state) override;
    int OnSetupMenuChanged(const K7DisplayState* state) override;
    int OnSetupValueChanged(const K7DisplayState* state) override;
    int OnClockSettingChanged(const K7DisplayState* state) override;
    int OnBTInfoChanged(const K7DisplayState* state) override;
    int OnIPODPlayChanged(const K7DisplayState* state) override;
    int OnUSBPlayChanged(const K7DisplayState* state) override;
    int OnMyMusicPlayChanged(const K7DisplayState* state) override;
    int OnDiscInfoChanged(const K7DisplayState* state) override;
    int OnRadioInfoChanged(const K7DisplayState* state) override;
    int OnMediaPlayChanged(const K7DisplayState* state) override;
    int OnCANStringChanged(const K7DisplayState* state) override;
    int On422StringChanged(const K7DisplayState* state) override;
    int OnSoundInfoChanged(const K7DisplayState* state) override;
    int OnSetupStatusChanged(const K7DisplayState* state) override;
    int OnSetupStatus2Changed(const K7DisplayState* state) override;
    int OnPictureCleared() override;
    int OnPictureComplete(const PictureInfo* picture) override;
    int OnAHUSetTempChanged(const ClimateInfo* climate) override;
    int OnAHUStatusChanged(const ClimateInfo* climate) override;
    int OnAHUCurrentTimeChanged(const ClimateInfo* climate) override;
    int OnAHUExternaltempChanged(const ClimateInfo* climate) override;
    int OnAHUShowRequested() override;
    int OnAHUModeChanged(const ClimateInfo* climate) override;
    int OnModuleStatusChanged(const K7ModuleInfo* module) override;
    int OnKeyRecordReceived(const K7ModuleInfo* module) override;
    int OnModuleVersionReceived(const K7ModuleInfo* module) override;
    int OnKeyEventReceived(int type, int flag) override;
    int OnModuleIdReceived(const K7ModuleInfo* module) override;

    // The records the getters hand out.
    const AudioNormalInfo* GetAudioNormalInfo() const { return &m_library.audioNormal; }
    const AudioSetupValueInfo* GetAudioSetupValueInfo() const { return &m_library.setupValue; }
    const AudioClockSettingInfo* GetAudioClockSettingInfo() const { return &m_library.clockSetting; }
    const AudioBTInfo* GetAudioBTInfo() const { return &m_library.bt; }
    const AudioIPODPlayInfo* GetAudioIPODPlayInfo() const { return &m_library.ipodPlay; }
    const AudioUSBPlayInfo* GetAudioUSBPlayInfo() const { return &m_library.usbPlay; }
    const AudioMyMusicPlayInfo* GetAudioMyMusicPlayInfo() const { return &m_library.myMusicPlay; }
    const AudioRadioInfo* GetAudioRadioInfo() const { return &m_library.radio; }
    const AudioMediaPlayInfo* GetAudioMediaPlayInfo() const { return &m_library.mediaPlay; }
    const AudioStringData* GetAudioStringData() const { return &m_library.strings; }
    const AHUCurrentTime* GetAHUCurrentTime() const { return &m_library.ahuTime; }
    const AHUExternaltempInfo* GetAHUExternaltempInfo() const { return &m_library.ahuExternalTemp; }

    CK7Serial SerialLink;
    CK7DisplayDB<Profile> DisplayDB;

private:
    template <class Entry, class... Args>
    int Call(Entry K7CallbackTable::*entry, int absent, Args... args)
    {
        return m_callbacks.Call(entry, absent, args...);
    }

    Library& m_library;
    CCallbackBinding<K7CallbackTable> m_callbacks;
    std::mutex m_lifecycle; // Init against Deinit; never taken on the serial thread
};
