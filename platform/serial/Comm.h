// Serial ports behind HANDLE, with the unit's communication calls.
//
// "COM<n>:" names the device in $VELKA_COM<n>, else /dev/ttyS<n-1>; a name
// that begins with '/' is taken as a device path. The port is a termios tty
// opened raw (no echo, no CR/LF mapping, no signals) and non-blocking; the
// read time-outs below are done with poll.
//
// Sharing maps onto flock, taken without waiting: a shared open takes a
// shared lock, an open without sharing an exclusive one, so "in use" holds
// between processes and for root too.
//
// A port handle is waitable: WaitForMultipleObjects({stop, port}) returns for
// the port while received bytes wait to be read. After a hang-up or a read
// error the port leaves every wait (it can never be signalled again), so a
// loop that waits on it with a time-out does not spin.
//
// Errors (GetLastError): a missing device 2, a locked or busy one 5, any other
// system error 0x20000000 | errno; a stale or closed handle 6.
#pragma once

#include "platform/File.h"
#include "platform/Types.h"

#include <string>

// Line state. Only the fields the ported code uses mean something here; the
// others are kept and reported back as they were set.
//
//   BaudRate   any standard termios rate (else ERROR_INVALID_PARAMETER)
//   ByteSize   5..8                      Parity  NOPARITY .. SPACEPARITY
//   StopBits   ONESTOPBIT, ONE5STOPBITS (sent as one: termios has no 1.5),
//              TWOSTOPBITS
//   fParity    kept in the record only: parity errors are not checked
//   fOutxCtsFlow or fRtsControl == RTS_CONTROL_HANDSHAKE -> CRTSCTS
//   fOutX -> IXON, fInX -> IXOFF
//   fDtrControl, fRtsControl DISABLE clears DTR / RTS where the device has
//              modem lines (a pseudo-terminal has none, which is no error)
struct DCB {
    DWORD DCBlength { sizeof(DCB) };
    DWORD BaudRate { 0 };
    DWORD fBinary : 1 { 1 };
    DWORD fParity : 1 { 0 };
    DWORD fOutxCtsFlow : 1 { 0 };
    DWORD fOutxDsrFlow : 1 { 0 };
    DWORD fDtrControl : 2 { 0 };
    DWORD fDsrSensitivity : 1 { 0 };
    DWORD fTXContinueOnXoff : 1 { 0 };
    DWORD fOutX : 1 { 0 };
    DWORD fInX : 1 { 0 };
    DWORD fErrorChar : 1 { 0 };
    DWORD fNull : 1 { 0 };
    DWORD fRtsControl : 2 { 0 };
    DWORD fAbortOnError : 1 { 0 };
    DWORD fDummy2 : 17 { 0 };
    WORD wReserved { 0 };
    WORD XonLim { 0 };
    WORD XoffLim { 0 };
    BYTE ByteSize { 8 };
    BYTE Parity { 0 };
    BYTE StopBits { 0 };
    char XonChar { 0 };
    char XoffChar { 0 };
    char ErrorChar { 0 };
    char EofChar { 0 };
    char EvtChar { 0 };
    WORD wReserved1 { 0 };
};
static_assert(sizeof(DCB) == 28, "the line-state record is 28 bytes on the unit");
using LPDCB = DCB*;

inline constexpr BYTE NOPARITY = 0;
inline constexpr BYTE ODDPARITY = 1;
inline constexpr BYTE EVENPARITY = 2;
inline constexpr BYTE MARKPARITY = 3;
inline constexpr BYTE SPACEPARITY = 4;
inline constexpr BYTE ONESTOPBIT = 0;
inline constexpr BYTE ONE5STOPBITS = 1;
inline constexpr BYTE TWOSTOPBITS = 2;
inline constexpr DWORD DTR_CONTROL_DISABLE = 0;
inline constexpr DWORD DTR_CONTROL_ENABLE = 1;
inline constexpr DWORD DTR_CONTROL_HANDSHAKE = 2;
inline constexpr DWORD RTS_CONTROL_DISABLE = 0;
inline constexpr DWORD RTS_CONTROL_ENABLE = 1;
inline constexpr DWORD RTS_CONTROL_HANDSHAKE = 2;
inline constexpr DWORD RTS_CONTROL_TOGGLE = 3;

// Read time-outs, in the unit's terms:
//   interval MAXDWORD, multiplier 0, constant 0: return at once with what is
//       buffered (possibly nothing).
//   interval MAXDWORD, multiplier MAXDWORD, constant c: return as soon as a
//       byte is there, or empty after c ms.
//   otherwise: read until the buffer is full, the total time (multiplier *
//       length + constant, 0 = none) runs out, or a gap between bytes exceeds
//       the interval (0 = none). With all three 0 (blocking) the read waits
//       for the first byte without limit and then returns what has arrived:
//       no caller reads blocking, and waiting for a full buffer could stall a
//       link forever.
// The write time-outs are kept but not used: a write always gives up after
// its bytes' line time plus one second (a stalled reader on a pseudo-terminal
// must not hang a sender), with ERROR_TIMEOUT.
struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout { 0 };
    DWORD ReadTotalTimeoutMultiplier { 0 };
    DWORD ReadTotalTimeoutConstant { 0 };
    DWORD WriteTotalTimeoutMultiplier { 0 };
    DWORD WriteTotalTimeoutConstant { 0 };
};
using LPCOMMTIMEOUTS = COMMTIMEOUTS*;

// Event mask bits (SetCommMask, WaitCommEvent). Reported: EV_RXCHAR while
// received bytes wait, EV_ERR on a hang-up or a line error, EV_BREAK on a
// received break (both where the device counts them), EV_CTS, EV_DSR,
// EV_RLSD and EV_RING when that modem line changes. EV_RXFLAG is never
// reported: a tty can't show its bytes before they are read.
inline constexpr DWORD EV_RXCHAR = 0x0001;
inline constexpr DWORD EV_RXFLAG = 0x0002;
inline constexpr DWORD EV_TXEMPTY = 0x0004;
inline constexpr DWORD EV_CTS = 0x0008;
inline constexpr DWORD EV_DSR = 0x0010;
inline constexpr DWORD EV_RLSD = 0x0020;
inline constexpr DWORD EV_BREAK = 0x0040;
inline constexpr DWORD EV_ERR = 0x0080;
inline constexpr DWORD EV_RING = 0x0100;

inline constexpr DWORD PURGE_TXABORT = 0x1;
inline constexpr DWORD PURGE_RXABORT = 0x2;
inline constexpr DWORD PURGE_TXCLEAR = 0x4;
inline constexpr DWORD PURGE_RXCLEAR = 0x8;

inline constexpr DWORD MS_CTS_ON = 0x10;
inline constexpr DWORD MS_DSR_ON = 0x20;
inline constexpr DWORD MS_RING_ON = 0x40;
inline constexpr DWORD MS_RLSD_ON = 0x80;

// ClearCommError bits (from the device's counters, where it keeps them).
inline constexpr DWORD CE_RXOVER = 0x1;
inline constexpr DWORD CE_OVERRUN = 0x2;
inline constexpr DWORD CE_RXPARITY = 0x4;
inline constexpr DWORD CE_FRAME = 0x8;
inline constexpr DWORD CE_BREAK = 0x10;

struct COMSTAT {
    DWORD fCtsHold : 1 { 0 };
    DWORD fDsrHold : 1 { 0 };
    DWORD fRlsdHold : 1 { 0 };
    DWORD fXoffHold : 1 { 0 };
    DWORD fXoffSent : 1 { 0 };
    DWORD fEof : 1 { 0 };
    DWORD fTxim : 1 { 0 };
    DWORD fReserved : 25 { 0 };
    DWORD cbInQue { 0 }; // bytes received, not yet read
    DWORD cbOutQue { 0 }; // bytes written, not yet sent
};
using LPCOMSTAT = COMSTAT*;

// What GetCommProperties tells of a port: here only the queue sizes (the
// current ones as SetupComm last gave them, 0 before) are filled in.
struct COMMPROP {
    WORD wPacketLength { 0 };
    WORD wPacketVersion { 0 };
    DWORD dwServiceMask { 0 };
    DWORD dwReserved1 { 0 };
    DWORD dwMaxTxQueue { 0 };
    DWORD dwMaxRxQueue { 0 };
    DWORD dwMaxBaud { 0 };
    DWORD dwProvSubType { 0 };
    DWORD dwProvCapabilities { 0 };
    DWORD dwSettableParams { 0 };
    DWORD dwSettableBaud { 0 };
    WORD wSettableData { 0 };
    WORD wSettableStopParity { 0 };
    DWORD dwCurrentTxQueue { 0 };
    DWORD dwCurrentRxQueue { 0 };
    DWORD dwProvSpec1 { 0 };
    DWORD dwProvSpec2 { 0 };
    WCHAR wcProvChar[1] { 0 };
};
using LPCOMMPROP = COMMPROP*;

// The wait in WaitCommEvent was ended by closing the port.
inline constexpr LONG ERROR_OPERATION_ABORTED = 995;

// CreateFileW (platform/File.h) opens a serial port for "COM<n>:" and for a
// character device path. Only OPEN_EXISTING is supported; sharing FILE_SHARE_READ |
// FILE_SHARE_WRITE takes a shared lock, no sharing an exclusive one.
// INVALID_HANDLE_VALUE on failure. FILE_FLAG_OVERLAPPED is refused with
// ERROR_INVALID_PARAMETER. ReadFile reads a port as it reads a file.

// Synchronous writes; `overlapped` must be null.
BOOL WriteFile(HANDLE file, const void* data, DWORD length, DWORD* written, LPOVERLAPPED overlapped);

BOOL GetCommState(HANDLE port, LPDCB dcb);
BOOL SetCommState(HANDLE port, LPDCB dcb);
BOOL GetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts);
BOOL SetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts);
BOOL SetCommMask(HANDLE port, DWORD mask);
BOOL GetCommMask(HANDLE port, DWORD* mask);
// Waits without limit for an event of the mask; ends with FALSE and
// ERROR_OPERATION_ABORTED when the handle is closed meanwhile, and with
// FALSE and ERROR_INVALID_PARAMETER when the mask is 0.
BOOL WaitCommEvent(HANDLE port, DWORD* events, LPOVERLAPPED overlapped);
BOOL PurgeComm(HANDLE port, DWORD flags);
BOOL SetCommBreak(HANDLE port);
BOOL ClearCommBreak(HANDLE port);
BOOL ClearCommError(HANDLE port, DWORD* errors, LPCOMSTAT status);
// A device without modem lines reports none of them on.
BOOL GetCommModemStatus(HANDLE port, DWORD* status);
// The sizes are checked (at least 16 each) and kept; a tty's queues are the
// kernel's and can't be resized.
BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD outQueue);
// The kept queue sizes and their limits.
BOOL GetCommProperties(HANDLE port, LPCOMMPROP properties);

namespace platform {

// The device path "COM<n>:" stands for, empty when the name is not a port.
std::string ComDevicePath(LPCWSTR name);

namespace test {
// Calls of the functions above that reached a port object, so a test can
// prove that a layer answered without touching the device.
std::size_t CommCallCount();
}

}
