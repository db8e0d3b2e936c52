// The link to the Velka module: one port, one serial thread, the start-up
// script, the keep-alive, and every unframed message handed to a receiver.
// What differs between libraries is the profile (LinkProfile.h).
//
//   serial thread:  wait for the port -> open -> delay -> start-up script
//                   (here or on the start-up thread) -> read, unframe,
//                   deliver; the configuration burst every keep-alive
//   host threads:   Send (keys), SendConfig
//
// A library adds its own through two hooks: SendBurstTail (a message after
// every configuration) and Send (a transmit queue in front of WriteFrame).
//
// Frames going out (id little-endian, then the codec's FCS and 7E):
//
//   0x1009 config   09 10 | maker | unit | vehicle (u16) | A | B (u16)
//   0x1003 refresh  03 10
//   hello           the profile's bytes
//
// Several threads send, so one lock covers each frame's Encode, Write and
// ClearTx, and the port's open and close: frames never interleave and never
// go to a port half closed. The receive side belongs to the serial thread.
//
// A port that hangs up or goes away (the module restarts, its cable comes
// out) fails its read: the link closes it, traces that once, and waits for
// it as at the start, with the start-up script again once it is back.
#pragma once

#include "CECommonFiles/Async/Async.h"
#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "CECommonFiles/Serial/HostMessages.h"
#include "CECommonFiles/Serial/K7MessageReceiver.h"
#include "CECommonFiles/Serial/K7StartupThread.h"
#include "CECommonFiles/Serial/LinkProfile.h"
#include "CECommonFiles/Serial/PortOpenedListener.h"
#include "CECommonFiles/Serial/Serial.h"
#include "CECommonFiles/Thread/StoppableLock.h"
#include "CECommonFiles/Thread/WorkerThread.h"
#include "CECommonFiles/Util/LittleEndian.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <mutex>

template <class Profile>
class CModuleLink : public CWorkerThread,
                    public CSerial,
                    public CAsyncT<Profile::kCodecCapacity>,
                    public IStartupRunner {
public:
    static constexpr int kIdBytes = 2;
    static constexpr int kZeroFrames = 3;

    // With `deliveryLock`, frames are decoded and delivered only while
    // holding it (a library whose objects share state).
    explicit CModuleLink(DeviceTableProfile tables, CStoppableLock* deliveryLock = nullptr)
        : CSerial(Profile::kPortRevision)
        , CAsyncT<Profile::kCodecCapacity>(1)
        , m_tables(tables)
        , m_deliveryLock(deliveryLock)
        , m_deliveryWake(deliveryLock ? CreateEventW(nullptr, FALSE, FALSE, nullptr) : nullptr)
    {
        FormatPortName();
    }
    ~CModuleLink() override
    {
        // Run uses every part of this object: end it before any part goes.
        CWorkerThread::Stop();
        if (m_deliveryWake)
            CloseHandle(m_deliveryWake);
    }

    void SetPort(int port, int baud)
    {
        m_port = port;
        m_baud = baud;
        FormatPortName();
    }
    void SetDeviceConfig(const DeviceConfig& config)
    {
        std::lock_guard lock(m_txLock);
        m_config = config;
    }
    // May be cleared while the serial thread delivers: it reads it once per
    // frame.
    void SetReceiver(IK7MessageReceiver* receiver) { m_receiver = receiver; }
    // The keep-alive's period, the profile's unless a test puts its own
    // (before Start) to decide where keep-alives fall.
    void SetKeepAliveMs(DWORD period) { m_keepAliveMs = period; }
    // Not owned; it must outlive the serial thread.
    void SetPortOpenedListener(IPortOpenedListener* listener) { m_portOpened = listener; }

    // Every message the link sends goes through here; TRUE when the whole
    // frame was written. A link with a transmit queue queues here instead and
    // writes from its transmit thread with WriteFrame.
    virtual BOOL Send(const BYTE* data, int length) { return WriteFrame(data, length); }
    BOOL WriteFrame(const BYTE* data, int length);
    // The configuration burst; FALSE without sending the configuration when
    // its tables refuse the block.
    BOOL SendConfig();
    BOOL SendPoll() { return Send(kRefresh, sizeof kRefresh); }
    void SendZeroFrames();
    int RunStartupSequence() override;

    LONG OpenPort();
    BOOL ClosePort()
    {
        std::lock_guard lock(m_txLock);
        Close();
        return TRUE;
    }
    // One non-blocking read and its unframing; TRUE when a message was
    // delivered.
    BOOL Receive() { return ReceiveOnce() == EReceive::Delivered ? TRUE : FALSE; }
    BOOL Deliver(const BYTE* payload, int length);
    // Unframes bytes as if read from the port (the receive loop's second
    // half); TRUE when a message was delivered.
    BOOL PutReceived(const BYTE* data, int count);

    int Run() override;

    // TRUE on this link's serial thread (where every delivery runs).
    BOOL IsSerialThread() const
    {
        const DWORD id = m_serialThreadId.load();
        return id != 0 && id == GetCurrentThreadId() ? TRUE : FALSE;
    }

protected:
    // Sent after the configuration in every burst (a library's own message).
    virtual void SendBurstTail() { }
    // On the serial thread at each keep-alive.
    virtual void OnKeepAlive() { }
    // Runs `work` holding the delivery lock where there is one, as a delivery
    // does (on the serial thread: a stop ends the wait for it, and `work`
    // is then skipped).
    template <class Work>
    void UnderDeliveryLock(Work&& work)
    {
        if (!m_deliveryLock) {
            work();
            return;
        }
        if (!LockDelivery())
            return;
        std::lock_guard lock(*m_deliveryLock, std::adopt_lock);
        work();
    }

private:
    static constexpr BYTE kRefresh[] = { MSG_HOST_REFRESH & 0xFF, MSG_HOST_REFRESH >> 8 };

    enum class EReceive { Nothing, Delivered, PortLost };
    EReceive ReceiveOnce();

    void FormatPortName() { platform::FormatTextTo(m_portName, std::size(m_portName), u"COM%d:", m_port); }
    // Waits for the delivery lock while obeying the stop event; false when
    // the thread is asked to stop first.
    bool LockDelivery();
    // Until the thread stops or the port is lost; true when it was lost.
    bool RunOpenPort();
    // Traces a missing or busy port once per wait (profiles with a tag).
    void NotePortWait(bool& waiting, const char* why);
    void OnBadFrame(int result);

    DeviceTableProfile m_tables;
    CStoppableLock* m_deliveryLock;
    HANDLE m_deliveryWake; // slept on while another holds the delivery lock
    int m_port { Profile::kDefaultPort };
    int m_baud { Profile::kDefaultBaud };
    WCHAR m_portName[16] {};
    std::atomic<IK7MessageReceiver*> m_receiver { nullptr };
    std::atomic<IPortOpenedListener*> m_portOpened { nullptr };
    std::atomic<DWORD> m_keepAliveMs { Profile::kKeepAliveMs };
    DeviceConfig m_config { 0, 0, 0, 0, 4, 150 };
    CK7StartupThread m_startup;

    std::mutex m_txLock; // Encode + Write + ClearTx of one frame; open and close
    std::atomic<DWORD> m_serialThreadId { 0 };
    std::atomic<bool> m_invalidConfigTraced { false };

    // Frames that passed and failed their check, for the bad-frame trace.
    inline static std::atomic<int> s_goodFrames { 0 };
    inline static std::atomic<int> s_badFrames { 0 };
};

template <class Profile>
BOOL CModuleLink<Profile>::WriteFrame(const BYTE* data, int length)
{
    DEBUGCHK(data != nullptr && length > 0);
    if (!data || length <= 0)
        return FALSE;
    std::lock_guard lock(m_txLock);
    if (!IsOpen())
        return FALSE;
    this->Encode(data, length);
    int frameLength = 0;
    const BYTE* frame = this->GetTxFrame(&frameLength);
    DEBUGCHK(frame != nullptr);
    BOOL sent = FALSE;
    if (frame && frameLength > 0) {
        DWORD written = 0;
        sent
            = Write(frame, static_cast<DWORD>(frameLength), &written) == 0 && written == static_cast<DWORD>(frameLength)
            ? TRUE
            : FALSE;
    }
    this->ClearTx();
    return sent;
}

template <class Profile>
BOOL CModuleLink<Profile>::SendConfig()
{
    if constexpr (!Profile::kHello.empty())
        Send(Profile::kHello.data(), static_cast<int>(Profile::kHello.size()));
    BOOL result = FALSE;
    if constexpr (Profile::kConfigInBurst) {
        BYTE block[kDeviceConfigSize];
        {
            std::lock_guard lock(m_txLock);
            m_config.MessageId = MSG_HOST_CONFIG;
            std::memcpy(block, &m_config, sizeof block);
        }
        if (IsValidDeviceConfig(block, m_tables)) {
            result = Send(block, sizeof block);
        } else if constexpr (Profile::kInvalidConfigTrace != nullptr) {
            if (!m_invalidConfigTraced.exchange(true))
                Trace("%s", Profile::kInvalidConfigTrace);
        }
    }
    SendBurstTail();
    return result;
}

template <class Profile>
void CModuleLink<Profile>::SendZeroFrames()
{
    static constexpr BYTE kZero[4] {};
    for (int i = 0; i < kZeroFrames; ++i)
        Send(kZero, sizeof kZero);
}

template <class Profile>
int CModuleLink<Profile>::RunStartupSequence()
{
    // Waits run to fixed points from the start, so a late wake-up on a busy
    // machine does not push every later frame back too.
    const DWORD start = GetTickCount();
    BOOL result = FALSE;
    for (const LinkStep& step : Profile::kStartupScript) {
        switch (step.kind) {
        case ELinkStep::Config:
            SendConfig();
            break;
        case ELinkStep::Poll:
            result = SendPoll();
            break;
        case ELinkStep::ZeroFrames:
            SendZeroFrames();
            break;
        case ELinkStep::At:
            if (const DWORD elapsed = GetTickCount() - start; elapsed < step.atMs)
                Sleep(step.atMs - elapsed);
            break;
        }
    }
    return result;
}

template <class Profile>
LONG CModuleLink<Profile>::OpenPort()
{
    std::lock_guard lock(m_txLock);
    if (LONG error = Open(m_portName, Profile::kQueueSize, Profile::kQueueSize))
        return error;
    if (LONG error = Setup(m_baud, 8, 0, 0))
        return error;
    if (LONG error = SetupReadTimeouts(EReadTimeoutNonblocking))
        return error;
    // A half frame (or a pending escape) from before a reopen would spoil the
    // first good frame of the new opening.
    this->ResetRx();
    if constexpr (Profile::kPurgeAfterOpen)
        PurgeRxTx();
    return 0;
}

template <class Profile>
typename CModuleLink<Profile>::EReceive CModuleLink<Profile>::ReceiveOnce()
{
    BYTE chunk[Profile::kReadChunk];
    DWORD count = 0;
    // A read that returns at once fails only when the line is gone.
    if (Read(chunk, sizeof chunk, &count) != 0)
        return EReceive::PortLost;
    return PutReceived(chunk, static_cast<int>(count)) ? EReceive::Delivered : EReceive::Nothing;
}

template <class Profile>
BOOL CModuleLink<Profile>::PutReceived(const BYTE* data, int count)
{
    BOOL delivered = FALSE;
    this->PutBytes(data, count, [this, &delivered](int result) {
        if (result == CAsyncCore::kFrameGood) {
            int length = 0;
            const BYTE* payload = this->GetRxFrame(&length);
            if (length >= kIdBytes)
                delivered = TRUE;
            Deliver(payload, length);
            if constexpr (Profile::kCountFrames)
                ++s_goodFrames;
        } else {
            OnBadFrame(result);
        }
        // A good frame is done with; a bad or overflowing one is dropped.
        this->ClearRx();
    });
    return delivered;
}

template <class Profile>
void CModuleLink<Profile>::OnBadFrame(int result)
{
    if (result == CAsyncCore::kFrameBad) {
        if constexpr (Profile::kCountFrames) {
            const int bad = ++s_badFrames;
            const int good = s_goodFrames.load();
            const double ratio = good > 0 ? static_cast<double>(bad) / good * 100.0 : 0.0;
            Trace(Profile::kBadFrameTrace, good, bad, ratio);
        } else if constexpr (Profile::kBadFrameTrace != nullptr) {
            Trace("%s", Profile::kBadFrameTrace);
        }
    } else if constexpr (Profile::kOverflowTrace != nullptr) {
        if (result == CAsyncCore::kOverflow)
            Trace("%s", Profile::kOverflowTrace);
    }
}

template <class Profile>
BOOL CModuleLink<Profile>::Deliver(const BYTE* payload, int length)
{
    if (length < kIdBytes) // no whole id: nothing to hand on
        return TRUE;
    IK7MessageReceiver* receiver = m_receiver.load();
    if (!receiver)
        return TRUE;
    const WORD id = ReadLittleEndian<WORD>(payload);
    UnderDeliveryLock([&] { receiver->OnMessage(id, payload + kIdBytes, length - kIdBytes); });
    return TRUE;
}

template <class Profile>
bool CModuleLink<Profile>::LockDelivery()
{
    // Another object's thread may be inside a slow host entry; a Remove of
    // this object must not wait for that entry to end. Meanwhile this thread
    // sleeps until the lock is let go or the stop comes.
    return m_deliveryLock->LockUnlessStopped(m_hStopEvent, m_deliveryWake);
}

template <class Profile>
bool CModuleLink<Profile>::RunOpenPort()
{
    // The port stays open until the thread stops, the port is lost, or a
    // silent module makes the link reopen it; the keep-alive counts from here.
    bool lost = false;
    const DWORD opened = GetTickCount();
    DWORD noted = opened;
    int silentLeft = Profile::kReopenAfterSilentKeepAlives;
    const DWORD keepAliveMs = m_keepAliveMs.load();
    // A start-up thread starts once the delay is over; the loop reads
    // meanwhile, so what the module sends first is not held back by it.
    bool startupDue = Profile::kStartupOnThread;
    if constexpr (!Profile::kStartupOnThread) {
        if constexpr (Profile::kStartupDelayMs > 0)
            WaitForSingleObject(m_hStopEvent, Profile::kStartupDelayMs);
        RunStartupSequence();
    }
    while (!IsStopRequested()) {
        if (startupDue && GetTickCount() - opened >= Profile::kStartupDelayMs) {
            m_startup.Start();
            startupDue = false;
        }
        const EReceive received = ReceiveOnce();
        if (received == EReceive::PortLost) {
            lost = true;
            break;
        }
        const bool delivered = received == EReceive::Delivered;
        if (delivered)
            silentLeft = Profile::kReopenAfterSilentKeepAlives;
        if (GetTickCount() - noted >= keepAliveMs) {
            if constexpr (Profile::kReopenAfterSilentKeepAlives > 0) {
                if (!delivered && --silentLeft < 0)
                    break;
            }
            SendConfig();
            noted = GetTickCount();
            OnKeepAlive();
        }
        // Received bytes and the stop event wake the wait at once, so an idle
        // link sleeps until its keep-alive is due instead of polling; a
        // hung-up port ends the wait once, and its read then fails.
        const DWORD elapsed = GetTickCount() - noted;
        DWORD timeout = elapsed < keepAliveMs ? keepAliveMs - elapsed : 0;
        if (startupDue) {
            const DWORD sinceOpen = GetTickCount() - opened;
            timeout = std::min<DWORD>(
                timeout, sinceOpen < Profile::kStartupDelayMs ? Profile::kStartupDelayMs - sinceOpen : 0);
        }
        HANDLE handles[2] = { m_hStopEvent, GetPortHandle() };
        const DWORD count = handles[1] ? 2 : 1;
        if (WaitForMultipleObjects(count, handles, FALSE, timeout) == WAIT_OBJECT_0)
            break;
    }
    if constexpr (Profile::kStartupOnThread)
        m_startup.Stop();
    ClosePort();
    return lost;
}

template <class Profile>
void CModuleLink<Profile>::NotePortWait(bool& waiting, const char* why)
{
    if constexpr (Profile::kPortWaitTag != nullptr) {
        if (!waiting) {
            const std::string device = platform::ComDevicePath(m_portName);
            Trace("%s : %s (%s) %s; waiting for it.\r\n", Profile::kPortWaitTag,
                platform::Utf16ToUtf8(m_portName).c_str(), device.c_str(), why);
        }
    }
    waiting = true;
}

template <class Profile>
int CModuleLink<Profile>::Run()
{
    m_serialThreadId = GetCurrentThreadId();
    if constexpr (Profile::kPriority >= 0)
        CeSetThreadPriority(GetCurrentThread(), Profile::kPriority);
    if constexpr (Profile::kStartedTrace != nullptr)
        Trace("%s", Profile::kStartedTrace);
    m_startup.SetOwner(this);
    m_invalidConfigTraced = false;
    FormatPortName();

    bool waiting = false;
    while (!IsStopRequested()) {
        if (const int check = CheckPort(m_portName); check != EPortAvailable) {
            NotePortWait(waiting,
                check == EPortNotAvailable ? "is missing"
                    : check == EPortInUse  ? "is in use"
                                           : "is unusable");
            WaitForSingleObject(m_hStopEvent, Profile::kPortRetryMs);
            continue;
        }
        if (OpenPort() != 0) {
            ClosePort();
            NotePortWait(waiting, "cannot be opened");
            WaitForSingleObject(m_hStopEvent, Profile::kPortRetryMs);
            continue;
        }
        if constexpr (Profile::kPortWaitTag != nullptr) {
            if (waiting)
                Trace("%s : %s is there; the link goes on.\r\n", Profile::kPortWaitTag,
                    platform::Utf16ToUtf8(m_portName).c_str());
        }
        waiting = false;
        if (IPortOpenedListener* listener = m_portOpened.load())
            listener->OnPortOpened();
        const bool lost = RunOpenPort();
        if constexpr (Profile::kPortLostTrace != nullptr) {
            if (lost && !IsStopRequested())
                Trace("%s", Profile::kPortLostTrace);
        }
        WaitForSingleObject(m_hStopEvent, Profile::kPortRetryMs);
    }
    if constexpr (Profile::kStoppedTrace != nullptr)
        Trace("%s", Profile::kStoppedTrace);
    m_serialThreadId = 0;
    return 1;
}
