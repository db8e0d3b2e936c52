// The main object of a K5 library: the link, the decoder (its own or the
// library's), the resend thread and, in layout B, the key queue drained by
// the library's transmit thread; decoded records go to the host's entries.
//
//   module --> CLCTSerial --> OnMessage (delivery lock) --> CLCTDisplayDB
//          --> CLCTMain (listener) --> entry
//   host SendKey --> key queue --> CK5TxThread --> CLCTSerial::Send
//   0x2001 first flag 1 -> other --> CResendThread: burst, 500 ms, refresh
//
// Threads: Init, Deinit, RegisterCallbacks, SendKey and the updates on the
// host's thread; the listener methods and every entry on a serial thread of
// the library, one message at a time (K5Library.h). The table and context
// are one pair (CCallbackBinding).
#pragma once

#include "CECommonFiles/DLL/CallbackBinding.h"
#include "CECommonFiles/DLL/DLLObject.h"
#include "CECommonFiles/DLL/InitChecks.h"
#include "CECommonFiles/Queue/CommonQueue.h"
#include "CECommonFiles/Serial/HostMessages.h"
#include "KAZNOK5/Main/K5Library.h"
#include "KAZNOK5/Main/K5ScreenRecognition.h"
#include "KAZNOK5/Main/K5TxThread.h"
#include "KAZNOK5/Main/LCTDisplayDB.h"
#include "KAZNOK5/Main/LCTSerial.h"
#include "KAZNOK5/Main/ResendThread.h"
#include "platform/Sync.h"
#include "platform/Trace.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <type_traits>

template <class Profile>
class CLCTMain : public IDLLObject, public IK5DisplayListener<Profile>, public IK7MessageReceiver, public IK5KeySource {
public:
    using Listener = IK5DisplayListener<Profile>;
    using Decoder = CLCTDisplayDB<Profile>;
    using Library = K5Library<Profile>;
    using Table = typename Profile::Table;
    static constexpr bool kLayoutA = Profile::kLayoutA;

    CLCTMain() { Library::Get(); }
    ~CLCTMain() override { Deinit(); }

    BOOL Init(int port, int baud, const DeviceConfig* config) override
    {
        std::lock_guard lock(m_lifecycle);
        // The priority is the caller's from here on, even when the port is
        // then refused; the first check passes again silently below.
        if (dll::InitRefused(kTag, config, SerialLink.IsRunning()))
            return FALSE;
        if constexpr (Profile::kInitPriority >= 0)
            CeSetThreadPriority(GetCurrentThread(), Profile::kInitPriority);
        if (!dll::ConfigureLink(kTag, SerialLink, this, port, baud, config))
            return FALSE;
        if constexpr (!kLayoutA)
            SerialLink.SetPortOpenedListener(&Library::Get().txThread);
        {
            std::lock_guard delivery(Library::Get().delivery);
            DisplayDB().SetListener(this);
        }
        if (!SerialLink.Start())
            return FALSE;
        m_resend.SetSerial(&SerialLink);
        m_resend.Start();
        if constexpr (!kLayoutA) {
            Library::Get().txThread.SetOwner(this);
            Library::Get().txThread.Start();
        }
        return TRUE;
    }

    // A library-wide decoder or transmit thread is let go only when it
    // serves this object: another object's keeps running.
    BOOL Deinit() override
    {
        std::lock_guard lock(m_lifecycle);
        Library& library = Library::Get();
        {
            // No message is being delivered once the lock is ours.
            std::lock_guard delivery(library.delivery);
            DisplayDB().ClearListener(this);
        }
        m_resend.Stop();
        if constexpr (!kLayoutA) {
            if (library.txThread.ReleaseOwner(this))
                library.txThread.Stop();
        }
        SerialLink.SetReceiver(nullptr);
        SerialLink.Stop();
        return TRUE;
    }

    // Any thread delivering this library's messages: an entry may be called
    // on another object's serial thread where the decoder is shared.
    BOOL IsOwnThread() const override
    {
        return SerialLink.IsSerialThread() || Library::Get().deliveringThread.load() == std::this_thread::get_id();
    }

    BOOL RegisterCallbacks(const Table* table, void* context)
    {
        m_callbacks.Set(table, context);
        return TRUE;
    }

    BOOL SendKey(int key, int state, BYTE extra)
    {
        if constexpr (kLayoutA) {
            return FALSE;
        } else {
            const auto message = HostKeyMessage(key, state, extra);
            const BOOL pushed = m_keys.Push(message.data(), static_cast<int>(message.size()));
            Library::Get().txThread.Wake();
            return pushed;
        }
    }

    // kUpdateAudioVariation: the variation, and the configuration sent at once.
    BOOL UpdateAudioVariation(const k5::AudioVariation* variation)
    {
        if (!variation)
            return FALSE;
        SerialLink.SetAudioVariation(*variation);
        SerialLink.SendConfig();
        return TRUE;
    }

    // kUpdateParams: a new configuration block, sent at once when it is valid.
    BOOL UpdateParams(const DeviceConfig* config)
    {
        if (!config)
            return FALSE;
        DeviceConfig copy;
        std::memcpy(&copy, config, sizeof copy);
        SerialLink.SetDeviceConfig(copy);
        SerialLink.SendConfig();
        return TRUE;
    }

    // The transmit thread's side. A key waits while the port is not open
    // (before the serial thread opens it, or while it reopens), instead of
    // being popped and lost.
    BOOL CanSendKey() const override { return SerialLink.IsOpen() ? TRUE : FALSE; }
    BOOL SendQueuedKey() override
    {
        if constexpr (kLayoutA) {
            return FALSE;
        } else {
            BYTE message[kHostKeyMessageBytes] {};
            int length = 0;
            if (!m_keys.Pop(message, length))
                return FALSE;
            SerialLink.Send(message, kHostKeyMessageBytes); // a failed key is lost
            return TRUE;
        }
    }
    BOOL HasQueuedKey() const override
    {
        if constexpr (kLayoutA)
            return FALSE;
        else
            return m_keys.IsEmpty() ? FALSE : TRUE;
    }

    // The serial link's receiver, under the library's delivery lock (the
    // link takes it): one message decoded and delivered at a time in the
    // whole library.
    int OnMessage(WORD id, const BYTE* data, int length) override
    {
        Library& library = Library::Get();
        library.deliveringThread = std::this_thread::get_id();
        const int result = DisplayDB().OnMessage(id, data, length);
        library.deliveringThread = std::thread::id();
        return result;
    }

    // Listener methods, on the serial thread.
    int OnModuleVersion(const typename Listener::Version* record) override
    {
        return m_callbacks.Call(&Table::OnModuleVersion, 1, record);
    }
    int OnModuleIdInfo(const k5::ModuleIdInfo* record) override
    {
        return m_callbacks.Call(&Table::OnModuleIdInfo, 1, record);
    }
    int OnModuleStatusInfo(const typename Listener::Status* record) override
    {
        if (record->FirstFlag == 1)
            ResetScreen();
        return m_callbacks.Call(&Table::OnModuleStatusInfo, 1, static_cast<const void*>(record));
    }
    // Which screen it is goes to the host before the screen itself.
    int OnScreenData(const typename Listener::Screen* record) override
    {
        if constexpr (kLayoutA)
            m_recognition.OnScreenData(record, m_callbacks);
        else
            m_recognition.RecognizeScreen(record, StoredFlag(), m_screenId, m_callbacks);
        return m_callbacks.Call(&Table::OnScreenData, 1, static_cast<const void*>(record));
    }
    int OnModuleKey(const typename Listener::Key* record) override
    {
        return m_callbacks.Call(&Table::OnModuleKey, 1, record);
    }
    int TriggerResend(const typename Listener::Status* record) override
    {
        int& stored = StoredFlag();
        if (stored == 1) {
            m_resend.RequestResend();
            if constexpr (kLayoutA)
                m_recognition.ResendRequested();
        }
        stored = record->FirstFlag;
        return 1;
    }
    // The code goes to the host; a new one brings two refreshes. With the
    // entry unset nothing is sent or remembered.
    int OnDisplayCode200E(int code) override
    {
        if constexpr (Profile::kHasDisplayCode) {
            if (!m_callbacks.TryCall(&Table::OnDisplayCode, code))
                return 1;
            int& last = Library::Get().displayCode;
            if (code != last) {
                SerialLink.SendPoll();
                SerialLink.SendPoll();
                last = code;
            }
        }
        return 1;
    }

    Decoder& DisplayDB()
    {
        if constexpr (Profile::kSharedDecoder)
            return Library::Get().decoder;
        else
            return m_decoder;
    }
    const CResendThread<Profile>& ResendThread() const { return m_resend; }
    CResendThread<Profile>& ResendThread() { return m_resend; }
    int ScreenId() const
    {
        if constexpr (kLayoutA)
            return m_recognition.Recognizer().ScreenId();
        else
            return m_screenId;
    }
    int ScreenState() const
    {
        if constexpr (kLayoutA)
            return m_recognition.Recognizer().State();
        else
            return -1;
    }

    CLCTSerial<Profile> SerialLink { &Library::Get().delivery };

private:
    static constexpr const char* kTag = "SB_LCT_MAIN";
    static constexpr WCHAR kEmptyText[1] = { 0 };

    struct KeyEntry {
        static constexpr int kLongestKept = kHostKeyMessageBytes;
        BYTE Data[12];
        int Length;
    };
    struct None { };
    struct KeyQueue : CCmnQueue<KeyEntry, EQueueFull::DropOldest> {
        KeyQueue()
            : CCmnQueue<KeyEntry, EQueueFull::DropOldest>(Profile::kKeyQueueCapacity)
        {
        }
    };
    // Layout A recognises by templates (and keeps its screen state there),
    // layout B by region signatures.
    using Recognition = std::conditional_t<kLayoutA, CK5TemplateRecognition<Profile>, CK5ScreenRecognition<Profile>>;

    // The screen reported as 0 with an empty text (layout A: state 0).
    void ResetScreen()
    {
        if constexpr (kLayoutA) {
            m_recognition.StatusReset(m_callbacks);
        } else if constexpr (Profile::kHasDisplayCode) {
            m_screenId = 0;
            m_callbacks.Call(&Table::OnScreenState, 1, 0, 0, 0, kEmptyText);
        } else {
            m_screenId = 0;
            m_callbacks.Call(&Table::OnScreenState, 1, 0, kEmptyText);
        }
    }

    int& StoredFlag()
    {
        if constexpr (Profile::kLibraryWideFlag)
            return Library::Get().storedFlag;
        else
            return m_storedFlag;
    }

    CCallbackBinding<Table> m_callbacks;
    [[no_unique_address]] std::conditional_t<Profile::kSharedDecoder, None, Decoder> m_decoder;
    [[no_unique_address]] std::conditional_t<kLayoutA, None, KeyQueue> m_keys;
    Recognition m_recognition; // serial thread only
    int m_screenId { -1 }; // layout B's reported screen, serial thread only
    int m_storedFlag { -1 };
    CResendThread<Profile> m_resend;
    std::mutex m_lifecycle;
};
