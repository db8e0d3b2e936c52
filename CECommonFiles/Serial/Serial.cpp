/*
 * Wraps one serial port handle together with its line settings, time-outs, event mask and last
 * error code. Calls that use an open port share the port lock, so reads, writes and setting
 * changes may overlap, while Open and Close own it to change the handle; WaitEvent shares it only
 * to copy the handle. A null handle means closed. Line settings are changed by reading the
 * driver's block, altering some fields and writing it back. Results go through one stored error
 * code, which the next call replaces.
 */
#include "CECommonFiles/Serial/Serial.h"

#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr DWORD kLineBaudRate = 115200;
constexpr BYTE kLineDataBits = 8;
// The unit's code for one and a half stop bits; the wire gets one.
constexpr BYTE kLineStopBits = ONE5STOPBITS;
constexpr DWORD kDcbLength = 28;
constexpr int kContractExitCode = 255; // the unit's 0x0FFFFFFF, as a Linux exit status

const char kContractCaption[] = "Serial library";
const char kContractText[] = "Overlapped I/O and time-outs are not supported, when overlapped I/O is disabled.";

}

void InitDcb(DCB& dcb) { dcb.DCBlength = kDcbLength; }

CSerial::CSerial(SerialRevision revision)
    : m_revision(revision)
{
}

// The gate is held only until the shared lock is taken. A thread that already shares the port must
// not come back here: an owner waiting with the gate in hand would wait for that thread, and the
// thread for the gate.
std::shared_lock<std::shared_mutex> CSerial::SharePort() const
{
    std::lock_guard gate(m_portGate);
    return std::shared_lock(m_portLock);
}

std::unique_lock<std::shared_mutex> CSerial::OwnPort()
{
    // Holding the gate while the readers drain keeps new ones out.
    std::lock_guard gate(m_portGate);
    return std::unique_lock(m_portLock);
}

CSerial::~CSerial()
{
    auto lock = OwnPort();
    CloseLocked();
}

bool CSerial::IsOpen() const
{
    auto lock = SharePort();
    return m_hPort != nullptr;
}

HANDLE CSerial::GetPortHandle() const
{
    auto lock = SharePort();
    return m_hPort;
}

// Has to follow the failed platform call directly, as another platform call may replace the
// thread's last error.
LONG CSerial::StoreLastPlatformError() { return SetLastErrorCode(static_cast<LONG>(::GetLastError())); }

// Only a null overlapped with INFINITE passes; a timeout of 500, say, ends the whole process at
// once, without destructors or exit handlers.
void CSerial::CheckContract(LPOVERLAPPED overlapped, DWORD timeout)
{
    if (overlapped == nullptr && timeout == INFINITE)
        return;
    Trace("%s : %s\r\n", kContractCaption, kContractText);
    std::_Exit(kContractExitCode);
}

LONG CSerial::Open(LPCWSTR port, DWORD dwInQueue, DWORD dwOutQueue, BOOL fOverlapped)
{
    SetLastErrorCode(ERROR_SUCCESS);
    {
        // This lock ends with the block: GiveQueueSizes, Close, SetMask and SetupReadTimeouts
        // below lock again and would deadlock under it.
        auto lock = OwnPort();
        if (m_hPort)
            return SetLastErrorCode(ERROR_ALREADY_INITIALIZED);
        const bool exclusive = m_revision.open == EOpenRevision::Exclusive;
        HANDLE handle
            = CreateFileW(port, GENERIC_READ | GENERIC_WRITE, exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE,
                nullptr, OPEN_EXISTING, exclusive ? 0 : FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
            return StoreLastPlatformError();
        m_hPort = handle;
    }
    DEBUGCHK(!fOverlapped);
    if (dwInQueue || dwOutQueue) {
        DEBUGCHK(dwInQueue >= 16);
        DEBUGCHK(dwOutQueue >= 16);
        if (m_revision.open == EOpenRevision::QueueSize && !GiveQueueSizes(dwInQueue, dwOutQueue)) {
            // The driver's refusal is the result, with the port closed again.
            const LONG error = static_cast<LONG>(::GetLastError());
            // Close stores ERROR_SUCCESS, so the error is read before it and stored again after.
            Close();
            return SetLastErrorCode(error);
        }
    }
    // Neither result is tested on its own: Open reports what the last one left.
    SetMask(kDefaultMask);
    SetupReadTimeouts(EReadTimeoutNonblocking);
    return m_lLastError;
}

// The caller owns the port lock. Closing a closed port succeeds and only resets the error code.
LONG CSerial::CloseLocked()
{
    if (m_hPort)
        CloseHandle(m_hPort);
    m_hPort = nullptr;
    return SetLastErrorCode(ERROR_SUCCESS);
}

LONG CSerial::Close()
{
    auto lock = OwnPort();
    return CloseLocked();
}

// For this and the two writers below, the caller holds the port lock and has checked that the
// handle is not null.
LONG CSerial::ReadState(DCB& dcb)
{
    InitDcb(dcb);
    if (!GetCommState(m_hPort, &dcb))
        return StoreLastPlatformError();
    return SetLastErrorCode(ERROR_SUCCESS);
}

LONG CSerial::WriteState(DCB& dcb)
{
    if (!SetCommState(m_hPort, &dcb))
        return StoreLastPlatformError();
    return SetLastErrorCode(ERROR_SUCCESS);
}

LONG CSerial::WriteTimeouts(COMMTIMEOUTS& timeouts)
{
    if (!SetCommTimeouts(m_hPort, &timeouts))
        return StoreLastPlatformError();
    return SetLastErrorCode(ERROR_SUCCESS);
}

bool CSerial::GiveQueueSizes(DWORD inQueue, DWORD outQueue)
{
    auto lock = SharePort();
    return m_hPort && SetupComm(m_hPort, inQueue, outQueue);
}

LONG CSerial::Setup(int baudRate, int dataBits, int parity, int stopBits)
{
    auto lock = SharePort();
    if (!m_hPort)
        return SetLastErrorCode(ERROR_INVALID_HANDLE);
    DCB dcb;
    if (LONG error = ReadState(dcb))
        return error;
    if (m_revision.setup == ESetupRevision::Arguments) {
        dcb.BaudRate = static_cast<DWORD>(baudRate);
        dcb.ByteSize = static_cast<BYTE>(dataBits);
        dcb.Parity = static_cast<BYTE>(parity);
        dcb.StopBits = static_cast<BYTE>(stopBits);
        dcb.fParity = parity != 0;
        return WriteState(dcb);
    }
    // From here on the four arguments have no effect: a call with 9600 baud and 7 data bits still
    // asks for 115200 and 8.
    dcb.BaudRate = kLineBaudRate;
    dcb.ByteSize = kLineDataBits;
    dcb.Parity = NOPARITY;
    dcb.StopBits = kLineStopBits;
    dcb.fBinary = TRUE;
    dcb.fParity = TRUE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    return WriteState(dcb);
}

LONG CSerial::SetEventChar(BYTE eventChar, BOOL fAdjustMask)
{
    DCB dcb;
    {
        // The lock is dropped before SetMask, which takes it again. The port may close in that
        // gap, hence the second test of the handle.
        auto lock = SharePort();
        if (!m_hPort)
            return SetLastErrorCode(ERROR_INVALID_HANDLE);
        if (LONG error = ReadState(dcb))
            return error;
    }
    if (fAdjustMask) {
        // Without EV_RXFLAG in the mask, WaitEvent would not report the arrival of the event
        // character.
        if (LONG error = SetMask(m_dwEventMask | EV_RXFLAG))
            return error;
    }
    dcb.EvtChar = static_cast<char>(eventChar);
    auto lock = SharePort();
    if (!m_hPort)
        return SetLastErrorCode(ERROR_INVALID_HANDLE);
    return WriteState(dcb);
}

LONG CSerial::SetMask(DWORD mask)
{
    auto lock = SharePort();
    if (!m_hPort)
        return SetLastErrorCode(ERROR_INVALID_HANDLE);
    if (!SetCommMask(m_hPort, mask))
        return StoreLastPlatformError();
    m_dwEventMask = mask;
    return SetLastErrorCode(ERROR_SUCCESS);
}

LONG CSerial::WaitEvent(LPOVERLAPPED overlapped, DWORD timeout)
{
    CheckContract(overlapped, timeout);
    SetLastErrorCode(ERROR_SUCCESS);
    // The wait may last: it runs on a copy of the handle so Close is not held
    // off; the platform keeps the port alive and ends the wait when it closes.
    HANDLE port = GetPortHandle();
    if (!port)
        return SetLastErrorCode(ERROR_INVALID_HANDLE);
    DWORD event = 0;
    if (!WaitCommEvent(port, &event, nullptr))
        return StoreLastPlatformError();
    // Kept until GetEventType fetches it; a second wait before that replaces it, and a failed wait
    // leaves it as it was.
    m_dwLastEvent = event;
    return ERROR_SUCCESS;
}

LONG CSerial::SetupHandshaking(int handshake)
{
    auto lock = SharePort();
    if (!m_hPort)
        return SetLastErrorCode(ERROR_INVALID_HANDLE);
    if (handshake != EHandshakeOff && handshake != EHandshakeHardware && handshake != EHandshakeSoftware)
        return SetLastErrorCode(E_INVALIDARG);
    DCB dcb;
    if (LONG error = ReadState(dcb))
        return error;
    const bool hardware = handshake == EHandshakeHardware;
    const bool software = handshake == EHandshakeSoftware;
    dcb.fOutxCtsFlow = hardware;
    dcb.fOutxDsrFlow = hardware;
    dcb.fDtrControl = hardware ? DTR_CONTROL_HANDSHAKE : DTR_CONTROL_DISABLE;
    dcb.fRtsControl = hardware ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_DISABLE;
    dcb.fOutX = software;
    dcb.fInX = software;
    return WriteState(dcb);
}

LONG CSerial::SetupReadTimeouts(int readTimeout)
{
    auto lock = SharePort();
    if (!m_hPort)
        return SetLastErrorCode(ERROR_INVALID_HANDLE);
    if (readTimeout != EReadTimeoutNonblocking && readTimeout != EReadTimeoutBlocking)
        return SetLastErrorCode(E_INVALIDARG);
    COMMTIMEOUTS timeouts;
    if (!GetCommTimeouts(m_hPort, &timeouts))
        return StoreLastPlatformError();
    const bool nonblocking = readTimeout == EReadTimeoutNonblocking;
    // MAXDWORD with both totals at 0 makes a read return at once with whatever has arrived, even
    // nothing. All three at 0 means no time-out: a read waits for the full length asked. The write
    // time-outs keep the values just fetched.
    timeouts.ReadIntervalTimeout = nonblocking ? MAXDWORD : 0;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    return WriteTimeouts(timeouts);
}

// Fetches the driver's current block and lets pick choose one value from it. A closed port or a
// failed fetch gives failure instead; the int getters pass -1, as 0 is a real answer for parity
// and stop bits.
int CSerial::QueryState(int failure, int (*pick)(const DCB& dcb))
{
    auto lock = SharePort();
    if (!m_hPort) {
        SetLastErrorCode(ERROR_INVALID_HANDLE);
        return failure;
    }
    DCB dcb;
    return ReadState(dcb) ? failure : pick(dcb);
}

int CSerial::GetBaudRate()
{
    return QueryState(-1, [](const DCB& dcb) { return static_cast<int>(dcb.BaudRate); });
}

int CSerial::GetDataBits()
{
    return QueryState(-1, [](const DCB& dcb) { return static_cast<int>(dcb.ByteSize); });
}

int CSerial::GetParity()
{
    return QueryState(-1, [](const DCB& dcb) { return dcb.fParity ? static_cast<int>(dcb.Parity) : NOPARITY; });
}

int CSerial::GetStopBits()
{
    return QueryState(-1, [](const DCB& dcb) { return static_cast<int>(dcb.StopBits); });
}

int CSerial::GetHandshaking()
{
    return QueryState(-1, [](const DCB& dcb) {
        // Hardware needs both lines in handshake and is tested first, so it wins when XON/XOFF is
        // on as well.
        if (dcb.fDtrControl == DTR_CONTROL_HANDSHAKE && dcb.fRtsControl == RTS_CONTROL_HANDSHAKE)
            return static_cast<int>(EHandshakeHardware);
        if (dcb.fOutX && dcb.fInX)
            return static_cast<int>(EHandshakeSoftware);
        return static_cast<int>(EHandshakeOff);
    });
}

DWORD CSerial::GetEventMask()
{
    auto lock = SharePort();
    SetLastErrorCode(m_hPort ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
    return m_hPort ? m_dwEventMask.load() : 0;
}

BYTE CSerial::GetEventChar()
{
    // 0 is also the failure value here; only the stored error code tells it from an event
    // character of 0.
    return static_cast<BYTE>(
        QueryState(0, [](const DCB& dcb) { return static_cast<int>(static_cast<BYTE>(dcb.EvtChar)); }));
}

LONG CSerial::WriteText(const char* text, DWORD* written, LPOVERLAPPED overlapped, DWORD timeout)
{
    return Write(text, text ? static_cast<DWORD>(std::strlen(text)) : 0, written, overlapped, timeout);
}

LONG CSerial::Write(const void* data, DWORD length, DWORD* written, LPOVERLAPPED overlapped, DWORD timeout)
{
    CheckContract(overlapped, timeout);
    SetLastErrorCode(ERROR_SUCCESS);
    // Stands in when the caller wants no count, since WriteFile without an overlapped structure
    // needs a place for it. The count is zeroed before the handle is tested, so a closed port
    // reports 0 bytes.
    DWORD local = 0;
    if (!written)
        written = &local;
    *written = 0;
    auto lock = SharePort();
    if (!m_hPort)
        return SetLastErrorCode(ERROR_INVALID_HANDLE);
    if (!WriteFile(m_hPort, data, length, written, nullptr))
        return StoreLastPlatformError();
    return ERROR_SUCCESS;
}

LONG CSerial::Read(void* buffer, DWORD length, DWORD* read, LPOVERLAPPED overlapped, DWORD timeout)
{
    CheckContract(overlapped, timeout);
    SetLastErrorCode(ERROR_SUCCESS);
    DWORD local = 0;
    if (!read)
        read = &local;
    *read = 0;
    // Shared for the whole ReadFile, so Close and Open wait until the read returns; with
    // non-blocking time-outs that is short.
    auto lock = SharePort();
    if (!m_hPort)
        return SetLastErrorCode(ERROR_INVALID_HANDLE);
    if (!ReadFile(m_hPort, buffer, length, read, nullptr))
        return StoreLastPlatformError();
    return ERROR_SUCCESS;
}

LONG CSerial::Purge(DWORD flags)
{
    auto lock = SharePort();
    if (!m_hPort)
        return SetLastErrorCode(ERROR_INVALID_HANDLE);
    if (!PurgeComm(m_hPort, flags))
        return StoreLastPlatformError();
    return SetLastErrorCode(ERROR_SUCCESS);
}

LONG CSerial::PurgeRxTx() { return Purge(PURGE_TXCLEAR | PURGE_RXCLEAR); }

LONG CSerial::Break()
{
    auto lock = SharePort();
    if (!m_hPort)
        return SetLastErrorCode(ERROR_INVALID_HANDLE);
    if (!SetCommBreak(m_hPort))
        return StoreLastPlatformError();
    // The lock stays shared through the sleep, so the port can't be closed before the break is
    // cleared.
    Sleep(kBreakMs);
    if (!ClearCommBreak(m_hPort))
        return StoreLastPlatformError();
    return SetLastErrorCode(ERROR_SUCCESS);
}

// Fetching also clears: a second call gives 0 until WaitEvent stores again. Bits outside the
// present mask are dropped, so event 3 under mask 1 gives 1.
DWORD CSerial::GetEventType() { return m_dwLastEvent.exchange(0) & m_dwEventMask; }

DWORD CSerial::GetError()
{
    auto lock = SharePort();
    if (!m_hPort) {
        SetLastErrorCode(ERROR_INVALID_HANDLE);
        return 0;
    }
    DWORD errors = 0;
    SetLastErrorCode(ERROR_SUCCESS);
    // ClearCommError reports the driver's error flags and resets them, so a later call shows only
    // what has happened since.
    if (!ClearCommError(m_hPort, &errors, nullptr))
        StoreLastPlatformError();
    return errors;
}

BOOL CSerial::ModemBit(DWORD bit)
{
    auto lock = SharePort();
    // Starts at 0 so that a failed query reads as FALSE; the stored error code tells that from a
    // line that is off.
    DWORD status = 0;
    SetLastErrorCode(ERROR_SUCCESS);
    if (!GetCommModemStatus(m_hPort, &status))
        StoreLastPlatformError();
    return (status & bit) ? TRUE : FALSE;
}

BOOL CSerial::GetCTS() { return ModemBit(MS_CTS_ON); }
BOOL CSerial::GetDSR() { return ModemBit(MS_DSR_ON); }
BOOL CSerial::GetRing() { return ModemBit(MS_RING_ON); }
BOOL CSerial::GetRLSD() { return ModemBit(MS_RLSD_ON); }

// Tries the port by opening it without sharing and closing it again, so a port that is already
// open does not count as available. The answer holds only for that moment: a later Open can still
// fail.
int CSerial::CheckPort(LPCWSTR port)
{
    HANDLE handle = CreateFileW(port, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr) {
        CloseHandle(handle);
        return EPortAvailable;
    }
    switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
        return EPortNotAvailable;
    case ERROR_ACCESS_DENIED:
        return EPortInUse;
    default:
        return EPortUnknownError;
    }
}

int CSerial::CheckPort(int port)
{
    if (port > kMaxPortNumber)
        port = kMaxPortNumber;
    char name[16];
    std::snprintf(name, sizeof name, "COM%d:", port);
    return CheckPort(platform::Utf8ToUtf16(name).c_str());
}
