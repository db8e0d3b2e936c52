#include "KAZNOK7/Main/K7Serial.h"

#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <cstring>

namespace {
constexpr const char* kTag = "K7Serial";
constexpr BYTE kRefresh[] = { 0x03, 0x10 };
constexpr int kIdBytes = 2;
}

int CK7StartupThread::Run()
{
    if (m_owner)
        m_owner->RunStartupSequence();
    return 1;
}

CK7Serial::CK7Serial(DeviceTableProfile tables, std::mutex& deliveryLock)
    : CAsync(1)
    , m_tables(tables)
    , m_deliveryLock(deliveryLock)
{
}

CK7Serial::~CK7Serial()
{
    // Run uses every part of this object: end it before any part goes.
    CWorkerThread::Stop();
}

void CK7Serial::SetPort(int port, int baud)
{
    m_port = port;
    m_baud = baud;
    platform::FormatTextTo(m_portName, std::size(m_portName), u"COM%d:", m_port);
}

void CK7Serial::SetDeviceConfig(const DeviceConfig& config)
{
    std::lock_guard lock(m_txLock);
    m_config = config;
}

BOOL CK7Serial::Send(const BYTE* data, int length)
{
    DEBUGCHK(data != nullptr && length > 0);
    if (!data || length <= 0)
        return FALSE;
    std::lock_guard lock(m_txLock);
    if (!IsOpen())
        return FALSE;
    Encode(data, length);
    int frameLength = 0;
    const BYTE* frame = GetTxFrame(&frameLength);
    DEBUGCHK(frame != nullptr);
    BOOL sent = FALSE;
    if (frame && frameLength > 0) {
        DWORD written = 0;
        sent
            = Write(frame, static_cast<DWORD>(frameLength), &written) == 0 && written == static_cast<DWORD>(frameLength)
            ? TRUE
            : FALSE;
    }
    ClearTx();
    return sent;
}

BOOL CK7Serial::SendConfig()
{
    BYTE block[kDeviceConfigSize];
    {
        std::lock_guard lock(m_txLock);
        m_config.MessageId = MSG_HOST_CONFIG;
        std::memcpy(block, &m_config, sizeof block);
    }
    if (!IsValidDeviceConfig(block, m_tables)) {
        if (!m_invalidConfigTraced.exchange(true))
            Trace("%s : Invalid configuration: no configuration frame is sent.\r\n", kTag);
        return FALSE;
    }
    return Send(block, sizeof block);
}

BOOL CK7Serial::SendPoll() { return Send(kRefresh, sizeof kRefresh); }

int CK7Serial::RunStartupSequence()
{
    // Pauses run to fixed points from the start, so a late wake-up on a busy
    // machine does not push every later frame back too.
    const DWORD start = GetTickCount();
    auto sleepUntil = [start](DWORD offset) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed < offset)
            Sleep(offset - elapsed);
    };
    SendConfig();
    sleepUntil(kStartupPauseMs);
    BOOL result = FALSE;
    for (int pair = 0; pair < kStartupPairs; ++pair) {
        SendConfig();
        result = SendPoll();
        if (pair + 1 < kStartupPairs)
            sleepUntil(kStartupPauseMs + static_cast<DWORD>(pair + 1) * kStartupPairGapMs);
    }
    return result;
}

LONG CK7Serial::OpenPort()
{
    std::lock_guard lock(m_txLock);
    if (LONG error = Open(m_portName, kQueueSize, kQueueSize))
        return error;
    if (LONG error = Setup(m_baud, 8, 0, 0))
        return error;
    return SetupReadTimeouts(EReadTimeoutNonblocking);
}

BOOL CK7Serial::ClosePort()
{
    std::lock_guard lock(m_txLock);
    Close();
    return TRUE;
}

int CK7Serial::Receive()
{
    BYTE chunk[kReadChunk];
    DWORD count = 0;
    if (Read(chunk, sizeof chunk, &count) != 0)
        return 0;
    PutReceived(chunk, static_cast<int>(count));
    return 0;
}

void CK7Serial::PutReceived(const BYTE* data, int count)
{
    PutBytes(data, count, [this](int result) {
        if (result == kFrameGood) {
            int length = 0;
            const BYTE* payload = GetRxFrame(&length);
            Deliver(payload, length);
        }
        // A good frame is done with; a bad or overflowing one is dropped.
        ClearRx();
    });
}

BOOL CK7Serial::Deliver(const BYTE* payload, int length)
{
    if (length < kIdBytes) // no whole id: nothing to hand on
        return TRUE;
    if (!m_receiver)
        return TRUE;
    if (!LockDelivery())
        return TRUE;
    std::lock_guard lock(m_deliveryLock, std::adopt_lock);
    const WORD id = static_cast<WORD>(payload[0] | (payload[1] << 8));
    m_receiver->OnMessage(id, payload + kIdBytes, length - kIdBytes);
    return TRUE;
}

bool CK7Serial::LockDelivery()
{
    // Another object's thread may be inside a slow host entry; a Remove of
    // this object must not wait for that entry to end.
    while (!m_deliveryLock.try_lock()) {
        if (m_hStopEvent && WaitForSingleObject(m_hStopEvent, 1) == WAIT_OBJECT_0)
            return false;
        if (!m_hStopEvent)
            Sleep(1);
    }
    return true;
}

BOOL CK7Serial::IsSerialThread() const
{
    const DWORD id = m_serialThreadId.load();
    return id != 0 && id == GetCurrentThreadId() ? TRUE : FALSE;
}

void CK7Serial::RunOpenPort()
{
    // The port stays open until the thread stops; its first 5 s count from here.
    DWORD noted = GetTickCount();
    WaitForSingleObject(m_hStopEvent, kFirstConfigMs);
    m_startup.Start();
    while (!IsStopRequested()) {
        Receive();
        if (GetTickCount() - noted >= kKeepAliveMs) {
            SendConfig();
            noted = GetTickCount();
        }
        // Received bytes and the stop event wake the wait at once, so an idle
        // link sleeps until its keep-alive is due instead of turning every
        // 20 ms; a hung-up port leaves the wait.
        const DWORD elapsed = GetTickCount() - noted;
        const DWORD untilKeepAlive = elapsed < kKeepAliveMs ? kKeepAliveMs - elapsed : 0;
        HANDLE handles[2] = { m_hStopEvent, GetPortHandle() };
        const DWORD count = handles[1] ? 2 : 1;
        if (WaitForMultipleObjects(count, handles, FALSE, untilKeepAlive) == WAIT_OBJECT_0)
            break;
    }
    m_startup.Stop();
    ClosePort();
}

int CK7Serial::Run()
{
    m_serialThreadId = GetCurrentThreadId();
    CeSetThreadPriority(GetCurrentThread(), kSerialPriority);
    Trace("YF Sonata serial is started.\r\n");
    m_startup.SetOwner(this);
    m_invalidConfigTraced = false;
    platform::FormatTextTo(m_portName, std::size(m_portName), u"COM%d:", m_port);

    while (!IsStopRequested()) {
        if (CheckPort(m_portName) != EPortAvailable) {
            WaitForSingleObject(m_hStopEvent, kPortRetryMs);
            continue;
        }
        if (OpenPort() != 0) {
            ClosePort();
            WaitForSingleObject(m_hStopEvent, kPortRetryMs);
            continue;
        }
        RunOpenPort();
        WaitForSingleObject(m_hStopEvent, kPortRetryMs);
    }
    Trace("YF Sonata serial is stopped.\r\n");
    m_serialThreadId = 0;
    return 1;
}
