// One serial port of the module link, without overlapped I/O.
//
// Every operation keeps its result in the last-error field and returns it:
//   0              success
//   6              the operation needs an open port and there is none
//   1247           Open found the port already open
//   E_INVALIDARG   a handshaking or time-out mode outside the listed ones
//   anything else  the platform's error of the failed call
//
// The revision (SerialRevision.h) picks the family's Open and Setup.
//
// One thread opens, reads and closes; other threads may write on the open
// object. Close waits for a read or write in progress on another thread, and
// a read or write after Close gives 6 without touching the device. WaitEvent
// does not hold Close off: closing the port ends its wait (error 995).
#pragma once

#include "CECommonFiles/Serial/SerialRevision.h"
#include "platform/Types.h"
#include "platform/serial/Comm.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>

class CSerial {
public:
    // SetupHandshaking modes.
    enum EHandshake { EHandshakeOff = 0, EHandshakeHardware = 1, EHandshakeSoftware = 2 };
    // SetupReadTimeouts modes.
    enum EReadTimeout { EReadTimeoutNonblocking = 0, EReadTimeoutBlocking = 1 };
    // CheckPort results.
    enum EPort { EPortAvailable = 0, EPortNotAvailable = 1, EPortInUse = 2, EPortUnknownError = -1 };

    static constexpr DWORD kDefaultMask = EV_RXCHAR | EV_BREAK | EV_ERR; // 0xC1
    static constexpr int kMaxPortNumber = 256;
    static constexpr DWORD kBreakMs = 100;

    explicit CSerial(SerialRevision revision = {});
    virtual ~CSerial();
    CSerial(const CSerial&) = delete;
    CSerial& operator=(const CSerial&) = delete;

    virtual LONG Open(LPCWSTR port, DWORD dwInQueue = 0, DWORD dwOutQueue = 0, BOOL fOverlapped = FALSE);
    virtual LONG Close();
    // FixedLine: 115200 baud, 8 data bits, no parity and the stop-bit code 1
    // whatever the arguments (the module's line). Arguments: as given, with
    // the parity check on exactly when there is parity.
    virtual LONG Setup(int baudRate = 115200, int dataBits = 8, int parity = NOPARITY, int stopBits = ONESTOPBIT);
    virtual LONG SetEventChar(BYTE eventChar, BOOL fAdjustMask = TRUE);
    virtual LONG SetMask(DWORD mask);
    virtual LONG WaitEvent(LPOVERLAPPED overlapped = nullptr, DWORD timeout = INFINITE);
    virtual LONG SetupHandshaking(int handshake);
    virtual LONG SetupReadTimeouts(int readTimeout);

    virtual int GetBaudRate();
    virtual int GetDataBits();
    virtual int GetParity();
    virtual int GetStopBits();
    virtual int GetHandshaking();
    virtual DWORD GetEventMask();
    virtual BYTE GetEventChar();

    virtual LONG WriteText(
        const char* text, DWORD* written = nullptr, LPOVERLAPPED overlapped = nullptr, DWORD timeout = INFINITE);
    virtual LONG Write(const void* data, DWORD length, DWORD* written = nullptr, LPOVERLAPPED overlapped = nullptr,
        DWORD timeout = INFINITE);
    virtual LONG Read(
        void* buffer, DWORD length, DWORD* read = nullptr, LPOVERLAPPED overlapped = nullptr, DWORD timeout = INFINITE);

    LONG Purge(DWORD flags);
    LONG PurgeRxTx();
    LONG Break();
    // The last event masked by the event mask; clears the last event.
    DWORD GetEventType();
    // The line-error bits; 0 on failure, with the error stored.
    DWORD GetError();

    // Modem lines; FALSE on failure. These four skip the open-port test (a
    // closed port's handle is never a live one, so the platform refuses it).
    BOOL GetCTS();
    BOOL GetDSR();
    BOOL GetRing();
    BOOL GetRLSD();

    // 0 free, 1 missing, 2 in use, -1 any other failure; the port is left closed.
    static int CheckPort(LPCWSTR port);
    // Port numbers above 256 test port 256.
    static int CheckPort(int port);

    LONG GetLastErrorCode() const { return m_lLastError; }
    SerialRevision GetRevision() const { return m_revision; }
    bool IsOpen() const;
    HANDLE GetPortHandle() const;

protected:
    LONG SetLastErrorCode(LONG error)
    {
        m_lLastError = error;
        return error;
    }
    // The platform's error of the call that just failed, stored.
    LONG StoreLastPlatformError();
    // Line-state and time-out access on the open port; results as above.
    LONG ReadState(DCB& dcb);
    LONG WriteState(DCB& dcb);
    LONG WriteTimeouts(COMMTIMEOUTS& timeouts);
    BOOL ModemBit(DWORD bit);

    // Overlapped requests and time-outs other than INFINITE were never
    // supported: such a call is a programming error and ends the program.
    static void CheckContract(LPOVERLAPPED overlapped, DWORD timeout);

    std::atomic<LONG> m_lLastError { 0 };
    // Guarded by m_portLock: readers and writers share it, Open and Close own it.
    HANDLE m_hPort { nullptr };
    std::atomic<DWORD> m_dwLastEvent { 0 };
    std::atomic<DWORD> m_dwEventMask { 0 };
    mutable std::shared_mutex m_portLock;

    // Take m_portLock through these: a steady stream of writers must not
    // starve Close, so everyone queues at one gate first.
    std::shared_lock<std::shared_mutex> SharePort() const;
    std::unique_lock<std::shared_mutex> OwnPort();

private:
    const SerialRevision m_revision;
    mutable std::mutex m_portGate;
    LONG CloseLocked();
    // The driver queue sizes to the open port; false with the platform's error.
    bool GiveQueueSizes(DWORD inQueue, DWORD outQueue);
    // A field of the line state, or `failure` (with the error stored).
    int QueryState(int failure, int (*pick)(const DCB& dcb));
};

// Sets the line-state record's length before the platform fills it.
void InitDcb(DCB& dcb);
