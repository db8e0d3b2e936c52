// The main object of an earlier library: owns the link and the display
// database, turns decoded state into the library's exported records and
// calls the host's entries.
//
//   module --> link --> CEarlyDisplayDB --> CEarlyMain (listener)
//                                              | record rewritten in place
//                                              v
//                                  host entry (context, &record)
//
// Threads: Init, Deinit and RegisterCallbacks on host threads; the listener
// methods on the serial thread, holding the library's delivery lock from
// decoding to the host's return. The table and context are one pair, copied
// out together before an entry runs.
#pragma once

#include "CECommonFiles/DLL/CallbackBinding.h"
#include "CECommonFiles/DLL/DLLObject.h"
#include "KAZNOK7/Main/Early/EarlyDisplayDB.h"
#include "KAZNOK7/Main/Early/EarlyLibrary.h"

#include <mutex>

namespace early {

template <class Profile>
class CEarlyMain : public IDLLObject, public IEarlyDisplayListener {
public:
    using Library = EarlyLibrary<Profile>;
    using Table = typename Profile::Table;

    explicit CEarlyMain(Library& library = Library::Get());
    ~CEarlyMain() override;

    BOOL Init(int port, int baud, const DeviceConfig* config) override;
    BOOL Deinit() override;
    BOOL IsOwnThread() const override { return SerialLink.IsSerialThread(); }
    BOOL RegisterCallbacks(const Table* table, void* context);

    int NotifyAudioNormalInfo(const DisplayState* state) override;
    int NotifyAudioDiscInfo(const DisplayState* state) override;
    int NotifyAudioSetupValueInfo(const DisplayState* state) override;
    int NotifyAudioClockSettingInfo(const DisplayState* state) override;
    int NotifyAudioBTInfo(const DisplayState* state) override;
    int NotifyAudioIPODPlayInfo(const DisplayState* state) override;
    int NotifyAudioUSBPlayInfo(const DisplayState* state) override;
    int NotifyAudioRadioInfo(const DisplayState* state) override;
    int NotifyAudioMediaPlayInfo(const DisplayState* state) override;
    int NotifyAudioStringData(const DisplayState* state) override;
    int NotifyAHUSetTempInfo(const ClimateState* climate) override;
    int NotifyAHUStatusInfo(const ClimateState* climate) override;
    int NotifyAHUCurrentTime(const ClimateState* climate) override;
    int NotifyAHUExternaltempInfo(const ClimateState* climate) override;
    int NotifyAHUShowRequest() override;
    int NotifyAHUModeInfo(const ClimateState* climate) override;
    int NotifyModuleStatusInfo(const ModuleState* module) override;
    int NotifyKeyRecord(const ModuleState* module) override;
    int NotifyModuleVersion(const ModuleState* module) override;
    int NotifyKeyEvent(int value, int flag) override;
    int NotifyModuleIdInfo(const ModuleState* module) override;

    typename Profile::Serial SerialLink;
    CEarlyDisplayDB DisplayDB;

    // The identity record the host is handed.
    const ModuleIdInfo& IdentityRecord() const
    {
        if constexpr (Profile::kOwnIdentityRecord)
            return m_moduleId;
        else
            return m_library.moduleId;
    }

private:
    // Calls an entry the library's table has; 1 for one it has not.
    template <class Entry, class... Args>
    int Call(Entry Table::*entry, Args... args)
    {
        return m_callbacks.Call(entry, 1, args...);
    }

    Library& m_library;
    CCallbackBinding<Table> m_callbacks;
    std::mutex m_lifecycle; // Init against Deinit; never taken on the serial thread
    ModuleIdInfo m_moduleId {}; // kOwnIdentityRecord
};

}
