/*
 * Serves the Win32 communication calls from a Linux tty. CreateFileW turns a port name into a
 * device path, opens, locks and makes the tty raw, then puts a SerialPort behind a HANDLE; the
 * other calls look that handle up and run one method on the port. The tty itself never blocks, so
 * time-outs, deadlines and the notice of a closed handle come from poll loops in Read, Write and
 * WaitEvent. Line state, time-outs, event mask and error counters share one mutex, writes hold a
 * second one, and an atomic flag remembers a hang-up for good.
 */
#include "platform/serial/Comm.h"
#include "platform/serial/Line.h"

#include "platform/KernelObject.h"
#include "platform/Sync.h"
#include "platform/Text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/serial.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

using line::Clock;
using line::kBitsPerByte;
using line::PollTimeout;
using line::SpeedBaud;
using line::SpeedCode;

// Slack added to the computed line time of a write before it gives up with ERROR_TIMEOUT.
constexpr DWORD kWriteGraceMs = 1000;
// Blocking waits look this often whether their handle was closed meanwhile.
constexpr int kCloseCheckMs = 100;
constexpr DWORD kMinQueue = 16;
constexpr DWORD kMaxQueue = 1u << 20;
// Both ends are allowed: 16 and 1048576 pass, 15 and 1048577 do not.
constexpr bool InQueueRange(DWORD size) { return size >= kMinQueue && size <= kMaxQueue; }
constexpr DWORD kModemEvents = EV_CTS | EV_DSR | EV_RLSD | EV_RING;

// Raised by PortOf before the handle is looked up and by CreateFileW for names that are not plain
// files, so calls that are then refused count too. Atomic because calls may come from several
// threads.
std::atomic<std::size_t> g_comm_calls { 0 };

// Returns FALSE so that a caller can set the error and leave in one statement.
BOOL fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// Must directly follow the failed system call, as another call in between could overwrite errno.
BOOL FailErrno() { return fail(ErrorFromErrno(errno)); }

// A device without modem lines (a pseudo-terminal) answers these.
bool NoModemLines(int error) { return error == ENOTTY || error == EINVAL; }

}

// One open tty. The descriptor (and with it the flock) is released only when
// the last holder lets go: CloseHandle drops the table's reference, and a
// read, write or wait still running on another thread finishes on the same,
// still open descriptor. So no descriptor is ever used after its close, nor
// after its number was reused.
class SerialPort final : public KernelObject {
public:
    // Takes over `fd`: from here on only the destructor closes it. `dcb` has to describe the state
    // the tty is already in, since GetState answers from this record.
    SerialPort(int fd, const DCB& dcb)
        : m_fd(fd)
        , m_dcb(dcb)
    {
    }
    ~SerialPort() override { close(m_fd); }

    int WaitFd() const override { return m_fd; }
    // Turns the poll bits of WaitFd into "signalled or not" for a waiter. Without a hang-up, the
    // port is signalled just while input is there.
    bool OnPoll(short revents) override
    {
        if (!(revents & (POLLHUP | POLLERR | POLLNVAL)))
            return (revents & POLLIN) != 0;
        // A hung-up tty polls readable for ever but reads nothing: only bytes
        // still queued count, then the hang-up itself ends the wait once (so
        // the waiter reads, fails and lets the port go), after that the port
        // leaves every wait.
        int queued = 0;
        if ((revents & POLLIN) && ioctl(m_fd, FIONREAD, &queued) == 0 && queued > 0)
            return true;
        // The exchange lets one caller see the change from false to true. If Read, Write or
        // PollOnce noticed the hang-up earlier, this returns false.
        return !m_hungUp.exchange(true);
    }
    bool waitable() const override { return !m_hungUp; }

    BOOL Read(HANDLE self, BYTE* buffer, DWORD length, DWORD& got);
    BOOL Write(const BYTE* data, DWORD length, DWORD& written);
    BOOL GetState(DCB& dcb);
    BOOL SetState(const DCB& dcb);
    COMMTIMEOUTS Timeouts();
    void SetTimeouts(const COMMTIMEOUTS& timeouts);
    DWORD Mask();
    void SetMask(DWORD mask);
    BOOL WaitEvent(HANDLE self, DWORD& events);
    BOOL Purge(DWORD flags);
    BOOL Break(bool on);
    BOOL ClearError(DWORD* errors, COMSTAT* status);
    BOOL ModemStatus(DWORD& status);
    // Kept only: a tty's queues are the kernel's.
    std::atomic<DWORD> m_inQueue { 0 };
    std::atomic<DWORD> m_outQueue { 0 };

private:
    // Compares objects, not just presence in the table, so a handle value that now leads to
    // another object also counts as closed.
    bool Closed(HANDLE self) const { return LookupHandle(self).get() != this; }
    // Waits up to `timeoutMs` (capped at the close-check slice) for `events`.
    // Returns the poll result bits, 0 on time-out; marks a hang-up.
    short PollOnce(short events, int timeoutMs);
    BOOL ReadFailed(int error);
    DWORD LineErrors(bool& breakSeen);
    bool ModemLines(int& lines) const;

    const int m_fd;
    // Set in several places and never cleared: a port that hung up has to be opened again.
    std::atomic<bool> m_hungUp { false };
    std::mutex m_stateMutex; // m_dcb, m_timeouts, m_mask, m_counts
    // The last state that was applied in full. Write also takes its baud rate from here.
    DCB m_dcb;
    // Non-blocking until told otherwise: no read can hang a fresh port.
    COMMTIMEOUTS m_timeouts { MAXDWORD, 0, 0, 0, 0 };
    // 0 until SetMask is called, and WaitEvent refuses to wait on 0.
    DWORD m_mask { 0 };
    // Counters as of the last LineErrors call, empty before the first. WaitEvent and ClearError
    // share this baseline, so an error one of them has taken in is not new to the other.
    std::optional<serial_icounter_struct> m_counts;
    std::mutex m_writeMutex; // one write at a time, so frames never interleave
};

short SerialPort::PollOnce(short events, int timeoutMs)
{
    pollfd pfd { m_fd, events, 0 };
    int ready = poll(&pfd, 1, std::min(timeoutMs, kCloseCheckMs));
    // A time-out and a failed or interrupted poll look the same to the callers; they check their
    // own conditions again afterwards.
    if (ready <= 0)
        return 0;
    // poll reports these bits even when they were not asked for, so a hang-up is noticed with
    // `events` 0 too.
    if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))
        m_hungUp = true;
    return pfd.revents;
}

BOOL SerialPort::ReadFailed(int error)
{
    m_hungUp = true; // EIO and friends don't heal: leave every wait
    return fail(ErrorFromErrno(error));
}

// Each round reads first and waits only when nothing was buffered. Reaching a time-out is a
// success with `got` bytes, possibly 0; FALSE means a device error, a hang-up before the first
// byte, or a handle closed during the wait.
BOOL SerialPort::Read(HANDLE self, BYTE* buffer, DWORD length, DWORD& got)
{
    got = 0;
    if (length == 0)
        return TRUE;
    // One copy for the whole call: time-outs set meanwhile apply from the next read on.
    const COMMTIMEOUTS t = Timeouts();
    const bool atOnce
        = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0;
    // A constant of 0 or MAXDWORD does not select this mode; such settings go through the general
    // total and interval rules below.
    const bool firstByte = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD
        && t.ReadTotalTimeoutConstant != 0 && t.ReadTotalTimeoutConstant != MAXDWORD;
    const bool blocking = !atOnce && !firstByte && t.ReadIntervalTimeout == 0 && t.ReadTotalTimeoutMultiplier == 0
        && t.ReadTotalTimeoutConstant == 0;
    std::optional<Clock::time_point> deadline;
    if (firstByte) {
        deadline = Clock::now() + std::chrono::milliseconds(t.ReadTotalTimeoutConstant);
    } else if (!atOnce && !blocking) {
        // Multiplier 2, length 50 and constant 100 give 2 * 50 + 100 = 200 ms. The 64-bit product
        // can't wrap as a 32-bit one would. A total of 0 leaves `deadline` empty, so with only an
        // interval set the first byte is awaited without limit.
        auto total = std::uint64_t { t.ReadTotalTimeoutMultiplier } * length + t.ReadTotalTimeoutConstant;
        if (total != 0)
            deadline = Clock::now() + std::chrono::milliseconds(total);
    }
    const bool useInterval = !atOnce && !firstByte && !blocking && t.ReadIntervalTimeout != 0;
    auto lastByte = Clock::now();
    for (;;) {
        ssize_t n = read(m_fd, buffer + got, length - got);
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN only means that nothing is buffered and goes on to the waiting part; other errors
        // end the read and mark the port as hung up.
        if (n < 0 && errno != EAGAIN)
            return ReadFailed(errno);
        if (n > 0) {
            got += static_cast<DWORD>(n);
            lastByte = Clock::now();
            // The three special modes take what one read gave. The general mode goes round again
            // at once, to drain what is buffered before it looks at the clock.
            if (got == length || atOnce || firstByte || blocking)
                return TRUE;
            continue;
        }
        // Nothing buffered (raw mode reads 0 or EAGAIN), or a hung-up tty
        // (it reads 0 for ever): a zero-time poll tells them apart.
        PollOnce(POLLIN, 0);
        // Bytes already collected are handed over as a success; the next read then finds nothing
        // and reports EIO.
        if (m_hungUp)
            return got > 0 ? TRUE : ReadFailed(EIO);
        if (atOnce || (got > 0 && blocking))
            return TRUE;
        // Sleeps until the nearest of three moments: the close check, the total deadline and the
        // end of the allowed gap. With the deadline 250 ms away, an interval of 20 ms and the last
        // byte 5 ms old, that is 15 ms.
        auto until = Clock::now() + std::chrono::milliseconds(kCloseCheckMs);
        if (deadline)
            until = std::min(until, *deadline);
        // The gap counts only once a byte has come; before that, silence is limited by the total
        // time alone.
        if (useInterval && got > 0)
            until = std::min(until, lastByte + std::chrono::milliseconds(t.ReadIntervalTimeout));
        PollOnce(POLLIN, PollTimeout(until));
        // Checked after every wait, so a close on another thread ends the read within about
        // kCloseCheckMs. The call fails even if some bytes had arrived.
        if (Closed(self))
            return fail(ERROR_OPERATION_ABORTED);
        auto now = Clock::now();
        if ((deadline && now >= *deadline)
            || (useInterval && got > 0 && now - lastByte >= std::chrono::milliseconds(t.ReadIntervalTimeout)))
            return TRUE;
    }
}

// Loops over partial writes until all bytes are taken by the kernel or the deadline passes. On
// failure `written` still holds the count accepted so far.
BOOL SerialPort::Write(const BYTE* data, DWORD length, DWORD& written)
{
    written = 0;
    std::lock_guard lock(m_writeMutex);
    DWORD baud;
    {
        // Held just to copy the rate, so state calls are not blocked for the length of a write.
        // The order is m_writeMutex first, then m_stateMutex. The fallback rate keeps the division
        // below from dividing by zero.
        std::lock_guard state(m_stateMutex);
        baud = m_dcb.BaudRate ? m_dcb.BaudRate : 115200;
    }
    // 1152 bytes at 115200 baud give 10 ms for each bit in kBitsPerByte. The clock starts after
    // the write lock is taken, so waiting for another writer costs none of this time.
    const auto lineMs = std::uint64_t { length } * kBitsPerByte * 1000 / baud;
    const auto deadline = Clock::now() + std::chrono::milliseconds(lineMs + kWriteGraceMs);
    while (written < length) {
        ssize_t n = write(m_fd, data + written, length - written);
        if (n > 0) {
            written += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return FailErrno();
        if (Clock::now() >= deadline)
            return fail(ERROR_TIMEOUT);
        pollfd pfd { m_fd, POLLOUT, 0 };
        int ready = poll(&pfd, 1, PollTimeout(deadline));
        if (ready < 0 && errno != EINTR)
            return FailErrno();
        // If POLLOUT is set along with a hang-up bit, the loop tries write again and lets its
        // errno decide.
        if (ready > 0 && !(pfd.revents & POLLOUT) && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            m_hungUp = true;
            return fail(ErrorFromErrno(EIO));
        }
    }
    return TRUE;
}

// Answers from the record, not the device, so fields a tty has no place for come back as they were
// set.
BOOL SerialPort::GetState(DCB& dcb)
{
    std::lock_guard lock(m_stateMutex);
    dcb = m_dcb;
    return TRUE;
}

// Checks the arguments before it touches the device, and updates the record only after the device
// took everything. The range checks also guard the two table lookups below.
BOOL SerialPort::SetState(const DCB& dcb)
{
    auto speed = SpeedCode(dcb.BaudRate);
    if (!speed || dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY || dcb.StopBits > TWOSTOPBITS)
        return fail(ERROR_INVALID_PARAMETER);
    termios tio {};
    if (tcgetattr(m_fd, &tio) != 0)
        return FailErrno();
    cfmakeraw(&tio);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    // Clears every flag that an earlier call may have set, so the ones added below depend on `dcb`
    // alone.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CLOCAL ignores the carrier line, so a cable without it works; CREAD turns the receiver on.
    tio.c_cflag |= CLOCAL | CREAD;
    static constexpr tcflag_t kSizes[] = { CS5, CS6, CS7, CS8 };
    // ByteSize 7 gives index 2, CS7.
    tio.c_cflag |= kSizes[dcb.ByteSize - 5];
    // Indexed by Parity: none, odd, even, mark, space. CMSPAR makes the parity bit constant, and
    // PARODD then picks 1 (mark) over 0 (space).
    static constexpr tcflag_t kParities[] = { 0, PARENB | PARODD, PARENB, PARENB | PARODD | CMSPAR, PARENB | CMSPAR };
    tio.c_cflag |= kParities[dcb.Parity];
    // One and a half stop bits go out as one; the record keeps the code.
    if (dcb.StopBits == TWOSTOPBITS)
        tio.c_cflag |= CSTOPB;
    if (dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE)
        tio.c_cflag |= CRTSCTS;
    if (dcb.fOutX)
        tio.c_iflag |= IXON;
    if (dcb.fInX)
        tio.c_iflag |= IXOFF;
    // A zero character leaves the one the tty has now.
    if (dcb.XonChar)
        tio.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
    if (dcb.XoffChar)
        tio.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
    // With both at 0 a read returns at once, even with nothing there; Read does all the timing
    // itself.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, *speed);
    cfsetospeed(&tio, *speed);
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return FailErrno();

    // Collects the lines to lower and to raise. DTR is raised for every setting but DISABLE; RTS
    // is left alone for HANDSHAKE, where CRTSCTS drives it, and for TOGGLE.
    int clear = 0, set = 0;
    (dcb.fDtrControl == DTR_CONTROL_DISABLE ? clear : set) |= TIOCM_DTR;
    if (dcb.fRtsControl == RTS_CONTROL_DISABLE)
        clear |= TIOCM_RTS;
    else if (dcb.fRtsControl == RTS_CONTROL_ENABLE)
        set |= TIOCM_RTS;
    // These two requests change only the bits they are given, so the other modem lines keep their
    // level.
    if ((clear && ioctl(m_fd, TIOCMBIC, &clear) != 0 && !NoModemLines(errno))
        || (set && ioctl(m_fd, TIOCMBIS, &set) != 0 && !NoModemLines(errno)))
        return FailErrno();

    std::lock_guard lock(m_stateMutex);
    m_dcb = dcb;
    // The stored length is the real one, whatever the caller put there.
    m_dcb.DCBlength = sizeof(DCB);
    return TRUE;
}

COMMTIMEOUTS SerialPort::Timeouts()
{
    std::lock_guard lock(m_stateMutex);
    return m_timeouts;
}

void SerialPort::SetTimeouts(const COMMTIMEOUTS& timeouts)
{
    std::lock_guard lock(m_stateMutex);
    m_timeouts = timeouts;
}

DWORD SerialPort::Mask()
{
    std::lock_guard lock(m_stateMutex);
    return m_mask;
}

void SerialPort::SetMask(DWORD mask)
{
    std::lock_guard lock(m_stateMutex);
    m_mask = mask;
}

// A device without modem lines counts as success with all lines off; false is left for real
// errors, with errno still set for FailErrno.
bool SerialPort::ModemLines(int& lines) const
{
    lines = 0;
    if (ioctl(m_fd, TIOCMGET, &lines) == 0)
        return true;
    lines = 0;
    return NoModemLines(errno);
}

// New line errors since the last look, from the device's counters.
DWORD SerialPort::LineErrors(bool& breakSeen)
{
    breakSeen = false;
    serial_icounter_struct now {};
    if (ioctl(m_fd, TIOCGICOUNT, &now) != 0)
        return 0; // a pseudo-terminal keeps none
    std::lock_guard lock(m_stateMutex);
    DWORD errors = 0;
    // The first call only sets the baseline and reports nothing. Later ones compare for
    // "different": parity going from 3 to 5 gives CE_RXPARITY once, without the number of errors,
    // and a counter that wraps is still noticed.
    if (m_counts) {
        errors |= now.overrun != m_counts->overrun ? CE_OVERRUN : 0;
        errors |= now.buf_overrun != m_counts->buf_overrun ? CE_RXOVER : 0;
        errors |= now.parity != m_counts->parity ? CE_RXPARITY : 0;
        errors |= now.frame != m_counts->frame ? CE_FRAME : 0;
        errors |= now.brk != m_counts->brk ? CE_BREAK : 0;
    }
    m_counts = now;
    breakSeen = (errors & CE_BREAK) != 0;
    return errors;
}

// Samples input, error counters and modem lines each round and returns as soon as an event of the
// mask is found. The mask is read once, so a SetMask during the wait counts from the next call.
BOOL SerialPort::WaitEvent(HANDLE self, DWORD& events)
{
    events = 0;
    const DWORD mask = Mask();
    if (mask == 0)
        return fail(ERROR_INVALID_PARAMETER);
    int startLines = 0;
    // Later rounds compare against these levels; a device without modem lines stays at 0 and so
    // never shows a change.
    ModemLines(startLines);
    bool breakSeen = false;
    LineErrors(breakSeen); // start counting from now
    for (;;) {
        int waiting = 0;
        if ((mask & EV_RXCHAR) && ioctl(m_fd, FIONREAD, &waiting) == 0 && waiting > 0)
            events |= EV_RXCHAR;
        DWORD errors = LineErrors(breakSeen);
        if (breakSeen)
            events |= mask & EV_BREAK;
        // A break alone is left out here, since it has its own event.
        if ((errors & ~CE_BREAK) || m_hungUp)
            events |= mask & EV_ERR;
        int lines = 0;
        if ((mask & kModemEvents) && ModemLines(lines)) {
            // XOR catches both directions: CTS on at the start and off now sets its bit, as does
            // off and then on.
            int changed = lines ^ startLines;
            events |= (changed & TIOCM_CTS) ? (mask & EV_CTS) : 0;
            events |= (changed & TIOCM_DSR) ? (mask & EV_DSR) : 0;
            events |= (changed & TIOCM_CD) ? (mask & EV_RLSD) : 0;
            events |= (changed & TIOCM_RNG) ? (mask & EV_RING) : 0;
        }
        if (events)
            return TRUE;
        if (Closed(self))
            return fail(ERROR_OPERATION_ABORTED);
        if (m_hungUp) {
            // Nothing more will come; wait for the close without polling a dead line.
            Sleep(kCloseCheckMs);
            continue;
        }
        // Without EV_RXCHAR no input is asked for; otherwise unread bytes would end each poll at
        // once and the loop would spin. Counters and modem lines don't wake poll, so they are
        // looked at once per slice.
        PollOnce((mask & EV_RXCHAR) ? POLLIN : 0, kCloseCheckMs);
    }
}

BOOL SerialPort::Purge(DWORD flags)
{
    // Nothing runs overlapped, so the abort flags have nothing to abort.
    if ((flags & PURGE_RXCLEAR) && tcflush(m_fd, TCIFLUSH) != 0)
        return FailErrno();
    if ((flags & PURGE_TXCLEAR) && tcflush(m_fd, TCOFLUSH) != 0)
        return FailErrno();
    return TRUE;
}

BOOL SerialPort::Break(bool on)
{
    // The break lasts until the matching call with `on` false. Devices that don't know the request
    // count as done.
    if (ioctl(m_fd, on ? TIOCSBRK : TIOCCBRK) != 0 && !NoModemLines(errno))
        return FailErrno();
    return TRUE;
}

BOOL SerialPort::ClearError(DWORD* errors, COMSTAT* status)
{
    bool breakSeen = false;
    // Moves the shared baseline on, so each error is reported once, even when `errors` is null and
    // the result is dropped.
    DWORD found = LineErrors(breakSeen);
    if (errors)
        *errors = found;
    if (status) {
        *status = COMSTAT {};
        int in = 0, out = 0;
        if (ioctl(m_fd, FIONREAD, &in) != 0 || ioctl(m_fd, TIOCOUTQ, &out) != 0)
            return FailErrno();
        status->cbInQue = static_cast<DWORD>(std::max(in, 0));
        status->cbOutQue = static_cast<DWORD>(std::max(out, 0));
    }
    return TRUE;
}

// Gives the levels of this moment, not changes since an earlier call.
BOOL SerialPort::ModemStatus(DWORD& status)
{
    status = 0;
    int lines = 0;
    if (!ModemLines(lines))
        return FailErrno();
    status |= (lines & TIOCM_CTS) ? MS_CTS_ON : 0;
    status |= (lines & TIOCM_DSR) ? MS_DSR_ON : 0;
    status |= (lines & TIOCM_RNG) ? MS_RING_ON : 0;
    status |= (lines & TIOCM_CD) ? MS_RLSD_ON : 0;
    return TRUE;
}

namespace {

// Callers keep the returned shared_ptr for the whole call, which keeps the descriptor open if the
// handle is closed meanwhile.
std::shared_ptr<SerialPort> PortOf(HANDLE handle)
{
    ++g_comm_calls;
    auto port = LookupHandleAs<SerialPort>(handle);
    if (!port)
        SetLastError(ERROR_INVALID_HANDLE);
    return port;
}

// `use` on the port behind `handle` when the other arguments are `valid`;
// else FALSE with ERROR_INVALID_HANDLE or ERROR_INVALID_PARAMETER.
template <class Use>
BOOL WithPort(HANDLE handle, bool valid, Use&& use)
{
    // The handle is looked up before `valid` is considered, so a bad handle wins over a bad
    // argument.
    auto port = PortOf(handle);
    if (!port)
        return FALSE;
    if (!valid)
        return fail(ERROR_INVALID_PARAMETER);
    return use(*port);
}

// The line state a freshly opened tty reports once it is raw.
DCB InitialState(const termios& tio)
{
    // Size and parity are constants because cfmakeraw has just set 8 bits without parity; the
    // speed is whatever the tty had before.
    DCB dcb;
    dcb.BaudRate = SpeedBaud(cfgetospeed(&tio));
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = (tio.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
    dcb.fBinary = 1;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.XonChar = static_cast<char>(tio.c_cc[VSTART]);
    dcb.XoffChar = static_cast<char>(tio.c_cc[VSTOP]);
    return dcb;
}

// Raw, non-blocking, no flow control: what a serial driver gives at once.
bool MakeRaw(int fd, termios& tio)
{
    // `tio` is left holding the settings applied, for InitialState to read. On false, errno tells
    // why.
    if (tcgetattr(fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    tio.c_cflag &= ~(CRTSCTS | CSTOPB);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

}

std::string ComDevicePath(LPCWSTR name)
{
    if (!name)
        return {};
    std::string text = Utf16ToUtf8(std::u16string_view(name, WideLength(name)));
    if (!text.empty() && text.front() == '/')
        return text;
    // OR with 0x20 folds ASCII capitals, so "com3" and "COM3" are the same port.
    if (text.size() < 4 || (text[0] | 0x20) != 'c' || (text[1] | 0x20) != 'o' || (text[2] | 0x20) != 'm')
        return {};
    std::size_t end = text.size();
    if (text.back() == ':')
        --end;
    // One to four digits must remain between "COM" and the optional colon; "COM:" gives an empty
    // path. The limit also keeps `number` far from overflowing.
    if (end <= 3 || end - 3 > 4)
        return {};
    int number = 0;
    for (std::size_t i = 3; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return {};
        number = number * 10 + (text[i] - '0');
    }
    if (number < 1)
        return {};
    // "COM3:" looks up VELKA_COM3 and, if that is unset or empty, becomes /dev/ttyS2.
    std::string variable = "VELKA_COM" + std::to_string(number);
    if (const char* path = std::getenv(variable.c_str()); path && *path)
        return path;
    return "/dev/ttyS" + std::to_string(number - 1);
}

namespace test {
std::size_t CommCallCount() { return g_comm_calls; }
}

}

using namespace platform;

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD shareMode, void*, DWORD creation, DWORD flags, HANDLE templateFile)
{
    // Plain files leave here, before the port rules and the call count apply.
    if (IsPlainFileName(name))
        return OpenPlainFile(name, access, creation, flags);
    ++g_comm_calls;
    if (creation != OPEN_EXISTING || (flags & FILE_FLAG_OVERLAPPED) || templateFile != nullptr
        || !(access & (GENERIC_READ | GENERIC_WRITE))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string path = ComDevicePath(name);
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const bool reads = access & GENERIC_READ, writes = access & GENERIC_WRITE;
    int mode = reads && writes ? O_RDWR : (reads ? O_RDONLY : O_WRONLY);
    // O_NONBLOCK keeps open from waiting for a carrier, and the loops above rely on it. O_NOCTTY
    // stops the port from becoming the controlling terminal, and O_CLOEXEC keeps the descriptor,
    // and with it the lock, out of executed programs.
    int fd = open(path.c_str(), mode | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A path through something that is no folder (a gone simulator's
        // link, say) names a port that is not there.
        SetLastError(errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    const bool shared = (shareMode & (FILE_SHARE_READ | FILE_SHARE_WRITE)) != 0;
    termios tio {};
    // The lock comes first, so an open that is refused does not change the settings of a port in
    // use. The error is stored before close, which could overwrite errno.
    if (flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0 || !MakeRaw(fd, tio)) {
        SetLastError(ErrorFromErrno(errno));
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = InsertHandle(std::make_shared<SerialPort>(fd, InitialState(tio)));
    return handle ? handle : INVALID_HANDLE_VALUE; // a full table has set the error
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD length, DWORD* read, LPOVERLAPPED overlapped)
{
    DWORD local = 0;
    DWORD& got = read ? *read : local;
    // Cleared before any check, so a refused call also reports 0 bytes.
    got = 0;
    if (IsPlainFile(file)) {
        if (overlapped || (!buffer && length))
            return fail(ERROR_INVALID_PARAMETER);
        return ReadPlainFile(file, buffer, length, got);
    }
    // A null buffer is accepted for a length of 0, which then succeeds without touching the
    // device.
    return WithPort(file, !overlapped && (buffer || !length),
        [&](SerialPort& port) { return port.Read(file, static_cast<BYTE*>(buffer), length, got); });
}

BOOL WriteFile(HANDLE file, const void* data, DWORD length, DWORD* written, LPOVERLAPPED overlapped)
{
    DWORD local = 0;
    DWORD& put = written ? *written : local;
    put = 0;
    return WithPort(file, !overlapped && (data || !length),
        [&](SerialPort& port) { return port.Write(static_cast<const BYTE*>(data), length, put); });
}

BOOL GetCommState(HANDLE handle, LPDCB dcb)
{
    return WithPort(handle, dcb != nullptr, [&](SerialPort& port) { return port.GetState(*dcb); });
}

BOOL SetCommState(HANDLE handle, LPDCB dcb)
{
    return WithPort(handle, dcb != nullptr, [&](SerialPort& port) { return port.SetState(*dcb); });
}

BOOL GetCommTimeouts(HANDLE handle, LPCOMMTIMEOUTS timeouts)
{
    return WithPort(handle, timeouts != nullptr, [&](SerialPort& port) {
        *timeouts = port.Timeouts();
        return TRUE;
    });
}

BOOL SetCommTimeouts(HANDLE handle, LPCOMMTIMEOUTS timeouts)
{
    return WithPort(handle, timeouts != nullptr, [&](SerialPort& port) {
        port.SetTimeouts(*timeouts);
        return TRUE;
    });
}

BOOL SetCommMask(HANDLE handle, DWORD mask)
{
    auto port = PortOf(handle);
    if (!port)
        return FALSE;
    // Any mask is stored, bits that are never reported included.
    port->SetMask(mask);
    return TRUE;
}

BOOL GetCommMask(HANDLE handle, DWORD* mask)
{
    return WithPort(handle, mask != nullptr, [&](SerialPort& port) {
        *mask = port.Mask();
        return TRUE;
    });
}

BOOL WaitCommEvent(HANDLE handle, DWORD* events, LPOVERLAPPED overlapped)
{
    // The handle goes along with the port so that the wait can notice when it is closed.
    return WithPort(handle, events && !overlapped, [&](SerialPort& port) { return port.WaitEvent(handle, *events); });
}

BOOL PurgeComm(HANDLE handle, DWORD flags)
{
    auto port = PortOf(handle);
    return port ? port->Purge(flags) : FALSE;
}

BOOL SetCommBreak(HANDLE handle)
{
    auto port = PortOf(handle);
    return port ? port->Break(true) : FALSE;
}

BOOL ClearCommBreak(HANDLE handle)
{
    auto port = PortOf(handle);
    return port ? port->Break(false) : FALSE;
}

BOOL ClearCommError(HANDLE handle, DWORD* errors, LPCOMSTAT status)
{
    auto port = PortOf(handle);
    return port ? port->ClearError(errors, status) : FALSE;
}

BOOL GetCommModemStatus(HANDLE handle, DWORD* status)
{
    return WithPort(handle, status != nullptr, [&](SerialPort& port) { return port.ModemStatus(*status); });
}

BOOL SetupComm(HANDLE handle, DWORD inQueue, DWORD outQueue)
{
    // Both sizes must pass, or neither is stored.
    return WithPort(handle, InQueueRange(inQueue) && InQueueRange(outQueue), [&](SerialPort& port) {
        port.m_inQueue = inQueue;
        port.m_outQueue = outQueue;
        return TRUE;
    });
}

BOOL GetCommProperties(HANDLE handle, LPCOMMPROP properties)
{
    return WithPort(handle, properties != nullptr, [&](SerialPort& port) {
        *properties = COMMPROP {};
        properties->wPacketLength = sizeof(COMMPROP);
        properties->dwMaxTxQueue = properties->dwMaxRxQueue = kMaxQueue;
        properties->dwCurrentTxQueue = port.m_outQueue;
        properties->dwCurrentRxQueue = port.m_inQueue;
        return TRUE;
    });
}
