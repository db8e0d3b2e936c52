// The main object of an SM library: the link, the database and the host's
// table. Every decoded event becomes one call of one table entry.
//
//   module --> CSM2K10Serial --> CSM2K10DisplayDB --> CSM2K10Main --> entry
//
// Init, Deinit and RegisterCallbacks run on the host's thread; the listener
// methods and every entry on the object's serial thread, holding the
// library's delivery lock. The table and context are one pair.
#pragma once

#include "CECommonFiles/DLL/CallbackBinding.h"
#include "CECommonFiles/DLL/DLLObject.h"
#include "KAZNOSM2K10/Main/SM2K10DisplayDB.h"
#include "KAZNOSM2K10/Main/SM2K10Serial.h"

#include <mutex>

template <class Profile>
class CSM2K10Main : public IDLLObject, public ISM2K10DisplayListener<Profile> {
public:
    using Table = sm::SM2K10CallbackTable;
    using TextInfo = typename Profile::DisplayTextInfo;

    CSM2K10Main() = default;
    ~CSM2K10Main() override { Deinit(); }

    BOOL Init(int port, int baud, const DeviceConfig* config) override;
    BOOL Deinit() override;
    BOOL IsOwnThread() const override { return SerialLink.IsSerialThread(); }
    BOOL RegisterCallbacks(const Table* table, void* context)
    {
        m_callbacks.Set(table, context);
        return TRUE;
    }

    // Listener methods, on the serial thread.
    int OnModuleVersion(const sm::ModuleVersionInfo* record) override
    {
        return m_callbacks.Call(&Table::OnModuleVersion, 1, record);
    }
    int OnModuleIdInfo(const sm::ModuleIdInfo* record) override
    {
        return m_callbacks.Call(&Table::OnModuleIdInfo, 1, record);
    }
    int OnDisplayText(const TextInfo* record) override
    {
        return m_callbacks.Call(&Table::OnDisplayText, 1, static_cast<const void*>(record));
    }
    int OnDisplayText2(const sm::DisplayText2Info* record) override
    {
        return m_callbacks.Call(&Table::OnDisplayText2, 1, record);
    }
    int OnDisplayText3(const sm::DisplayText3Info* record) override
    {
        return m_callbacks.Call(&Table::OnDisplayText3, 1, record);
    }
    int OnDisplayCommand() override { return m_callbacks.Call(&Table::OnDisplayCommand, 1); }
    int OnModuleStatusInfo(const sm::ModuleStatusInfo* record) override
    {
        return m_callbacks.Call(&Table::OnModuleStatusInfo, 1, record);
    }
    int OnCan558(int state, const sm::ModuleStatusInfo* record) override
    {
        return m_callbacks.Call(&Table::OnCan558, 1, state, record);
    }
    int OnCan5B8() override { return m_callbacks.Call(&Table::OnCan5B8, 1); }
    int OnCan58F2(int flag, int value) override
    {
        return m_callbacks.Call(&Table::OnCan58F2, 1, flag, static_cast<BYTE>(value));
    }
    int OnCan58F(int a, int b) override { return m_callbacks.Call(&Table::OnCan58F, 1, a, static_cast<BYTE>(b)); }
    int OnKeyEvent(int low, int high) override { return m_callbacks.Call(&Table::OnKeyEvent, 1, low, high); }

    CSM2K10DisplayDB<Profile>& DisplayDB() { return m_displayDB; }

    CSM2K10Serial SerialLink { SMLibrary<Profile>::Get().delivery };

private:
    static constexpr const char* kTag = "SB_SM2K10_MAIN";

    CCallbackBinding<Table> m_callbacks;
    CSM2K10DisplayDB<Profile> m_displayDB;
    std::mutex m_lifecycle;
};

extern template class CSM2K10Main<KAZNORSM2013Profile>;
extern template class CSM2K10Main<KAZNORSMProfile>;
