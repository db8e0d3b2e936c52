// The main object of a K5 library of layout B: the link, the decoder, the
// resend thread and the key queue drained by the library's transmit thread;
// decoded records go to the host's entries.
//
//   module --> CLCTSerial --> CLCTDisplayDB --> CLCTMain (listener) --> entry
//   host SendKey --> key queue --> CK5TxThread --> CLCTSerial::Send
//   0x2001 first flag 1 -> other --> CResendThread: burst, 500 ms, refresh
//
// Threads: Init, Deinit, RegisterCallbacks and SendKey on the host's thread;
// the listener methods and every entry on the serial thread. The table and
// context are one pair (CCallbackBinding).
#pragma once

#include "CECommonFiles/DLL/CallbackBinding.h"
#include "CECommonFiles/DLL/DLLObject.h"
#include "CECommonFiles/DLL/InitChecks.h"
#include "CECommonFiles/Queue/CommonQueue.h"
#include "CECommonFiles/Serial/HostMessages.h"
#include "KAZNOK5/Main/K5ScreenRecognition.h"
#include "KAZNOK5/Main/K5TxThread.h"
#include "KAZNOK5/Main/K5WorkSignal.h"
#include "KAZNOK5/Main/LCTDisplayDB.h"
#include "KAZNOK5/Main/LCTSerial.h"
#include "KAZNOK5/Main/ResendThread.h"
#include "platform/Sync.h"
#include "platform/Trace.h"

#include <atomic>
#include <cstring>
#include <mutex>

template <class Profile>
class CLCTMain : public IDLLObject, public IK5DisplayListener<Profile> {
    static_assert(!Profile::kLayoutA, "layout A has its own main object");

public:
    using Listener = IK5DisplayListener<Profile>;
    using TxThread = CK5TxThread<CLCTMain, Profile::kVeziduTx>;
    using Decoder = CLCTDisplayDB<Profile>;

    CLCTMain() = default;
    ~CLCTMain() override { Deinit(); }

    BOOL Init(int port, int baud, const DeviceConfig* config) override
    {
        std::lock_guard lock(m_lifecycle);
        if (dll::InitRefused(kTag, config, SerialLink.IsRunning()))
            return FALSE;
        if constexpr (Profile::kInitPriority >= 0)
            CeSetThreadPriority(GetCurrentThread(), Profile::kInitPriority);
        if (dll::PortRefused(kTag, port))
            return FALSE;
        DeviceConfig copy;
        std::memcpy(&copy, config, sizeof copy);
        SerialLink.SetDeviceConfig(copy);
        SerialLink.SetPort(port, baud);
        SerialLink.SetReceiver(&DisplayDB());
        DisplayDB().SetListener(this);
        if (!SerialLink.Start())
            return FALSE;
        m_resend.SetSerial(&SerialLink);
        m_resend.Start();
        LibraryTxThread().SetOwner(this);
        LibraryTxThread().Start();
        return TRUE;
    }

    BOOL Deinit() override
    {
        std::lock_guard lock(m_lifecycle);
        m_resend.Stop();
        LibraryTxThread().Stop();
        SerialLink.SetReceiver(nullptr);
        SerialLink.Stop();
        return TRUE;
    }

    BOOL IsOwnThread() const override { return SerialLink.IsSerialThread(); }

    BOOL RegisterCallbacks(const k5::K5CallbackTable* table, void* context)
    {
        m_callbacks.Set(table, context);
        return TRUE;
    }

    BOOL SendKey(int key, int state, BYTE extra)
    {
        const auto message = HostKeyMessage(key, state, extra);
        const BOOL pushed = m_keys.Push(message.data(), static_cast<int>(message.size()));
        m_keySignal.Set();
        return pushed;
    }

    // The transmit thread's side.
    BOOL CanSendKey() const { return TRUE; }
    BOOL SendQueuedKey()
    {
        BYTE message[kHostKeyMessageBytes] {};
        int length = 0;
        if (!m_keys.Pop(message, length))
            return FALSE;
        return SerialLink.Send(message, kHostKeyMessageBytes);
    }
    BOOL HasQueuedKey() const { return m_keys.IsEmpty() ? FALSE : TRUE; }
    BOOL WaitForKey(HANDLE stop) { return m_keySignal.Wait(stop); }

    // Listener methods, on the serial thread.
    int OnModuleVersion(const typename Listener::Version* record) override
    {
        return m_callbacks.Call(&k5::K5CallbackTable::OnModuleVersion, 1, record);
    }
    int OnModuleIdInfo(const k5::ModuleIdInfo* record) override
    {
        return m_callbacks.Call(&k5::K5CallbackTable::OnModuleIdInfo, 1, record);
    }
    int OnModuleStatusInfo(const typename Listener::Status* record) override
    {
        if (record->FirstFlag == 1) {
            m_screenId = 0;
            m_callbacks.Call(&k5::K5CallbackTable::OnScreenState, 1, 0, kEmptyText);
        }
        return m_callbacks.Call(&k5::K5CallbackTable::OnModuleStatusInfo, 1, static_cast<const void*>(record));
    }
    int OnScreenData(const typename Listener::Screen* record) override
    {
        m_recognition.RecognizeScreen(record, m_storedFlag, m_screenId, m_callbacks);
        return m_callbacks.Call(&k5::K5CallbackTable::OnScreenData, 1, static_cast<const void*>(record));
    }
    int OnModuleKey(const typename Listener::Key* record) override
    {
        return m_callbacks.Call(&k5::K5CallbackTable::OnModuleKey, 1, record);
    }
    int TriggerResend(const typename Listener::Status* record) override
    {
        if (m_storedFlag == 1)
            m_resend.RequestResend();
        m_storedFlag = record->FirstFlag;
        return 1;
    }

    // The library-wide objects, made before the library's object map so
    // they outlive every object it still removes while unloading.
    static void MakeLibraryObjects()
    {
        LibraryTxThread();
        LibraryScreenAssembly<Profile>();
        if constexpr (Profile::kSharedDecoder)
            SharedDecoder();
    }

    Decoder& DisplayDB()
    {
        if constexpr (Profile::kSharedDecoder) {
            return SharedDecoder();
        } else {
            return m_decoder;
        }
    }
    const CResendThread<Profile>& ResendThread() const { return m_resend; }
    int ScreenId() const { return m_screenId; }

    CLCTSerial<Profile> SerialLink;

private:
    static constexpr const char* kTag = "SB_LCT_MAIN";
    static constexpr WCHAR kEmptyText[1] = { 0 };

    struct KeyEntry {
        static constexpr int kLongestKept = kHostKeyMessageBytes;
        BYTE Data[12];
        int Length;
    };

    static Decoder& SharedDecoder()
    {
        static Decoder s_decoder;
        return s_decoder;
    }
    static TxThread& LibraryTxThread()
    {
        static TxThread s_thread;
        return s_thread;
    }

    CCallbackBinding<k5::K5CallbackTable> m_callbacks;
    struct Empty { };
    [[no_unique_address]] std::conditional_t<Profile::kSharedDecoder, Empty, Decoder> m_decoder;
    CCmnQueue<KeyEntry, EQueueFull::DropOldest> m_keys { Profile::kKeyQueueCapacity };
    CK5WorkSignal m_keySignal;
    int m_screenId { -1 }; // serial thread only
    int m_storedFlag { -1 }; // serial thread only
    CK5ScreenRecognition<Profile> m_recognition; // serial thread only
    CResendThread<Profile> m_resend;
    std::mutex m_lifecycle;
};
