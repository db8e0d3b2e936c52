/*
 * Runs a serial port on its own thread: it checks and opens the port, reads until a stop is
 * requested, then closes. Received bytes go to the derived class through OnReceive on that thread,
 * while SendFrame and SendRaw write from the calling thread. The open flag links the two sides: it
 * is set once the line is fully configured and cleared before OnClose, and SendRaw refuses to
 * write without it.
 */
#include "VelkaGUI/FWDownload/Downloader/DownloaderRx.h"

#include "platform/ErrorText.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/window/Window.h"

namespace {

const char kRxTag[] = "DNLD_RX";
constexpr int kLineBaud = 115200;
constexpr int kDataBits = 8;

}

CDownloaderRx::CDownloaderRx(WORD port, int baud)
    : CSerial(SerialRevision { EOpenRevision::QueueSize, ESetupRevision::FixedLine })
    , m_port(port)
    , m_baud(baud)
{
}

CDownloaderRx::~CDownloaderRx()
{
    // The thread uses the port handle, so it has to end before the port closes.
    Stop();
    Close();
}

BOOL CDownloaderRx::SendFrame(const BYTE* data, int length)
{
    // Held through the write, not just the encoding: the frame stays in the encoder's buffer until
    // ClearTx, and another caller's Encode would change it.
    std::lock_guard lock(m_encodeLock);
    if (!m_async.Encode(data, length))
        return FALSE;
    int frameLength = 0;
    const BYTE* frame = m_async.GetTxFrame(&frameLength);
    const LONG result = Write(frame, static_cast<DWORD>(frameLength));
    m_async.ClearTx();
    // Write reports 0 for success and an error code otherwise.
    return result == 0 ? TRUE : FALSE;
}

BOOL CDownloaderRx::SendRaw(const BYTE* data, DWORD length)
{
    if (!IsPortOpen())
        return FALSE;
    const LONG result = Write(data, length);
    if (result == 0)
        return TRUE;
    Trace("%s : Raw write of %u bytes failed [Error Code : %s]\r\n", kRxTag, static_cast<unsigned>(length),
        platform::ErrorText(static_cast<DWORD>(result)).c_str());
    return FALSE;
}

LONG CDownloaderRx::OpenPort()
{
    if (m_port > kMaxPortNumber)
        m_port = kMaxPortNumber;
    const std::u16string name = platform::FormatText(u"COM%d:", static_cast<int>(m_port));
    LONG result = Open(name.c_str(), 0, 0, FALSE);
    // Each step runs only if the one before returned 0, so the first error is the one returned.
    // The port may then be open already; closing it is left to the caller.
    if (result == 0)
        result = Setup(kLineBaud, kDataBits, NOPARITY, ONESTOPBIT);
    if (result == 0)
        result = SetupReadTimeouts(EReadTimeoutNonblocking);
    if (result != 0)
        return result;
    // Set last, so SendRaw can't write before the line has its speed and time-outs.
    SetPortOpen(true);
    return 0;
}

BOOL CDownloaderRx::ClosePort()
{
    Close();
    return TRUE;
}

int CDownloaderRx::Run()
{
    while (!IsStopRequested()) {
        const int check = CheckPort(static_cast<int>(m_port));
        if (check != EPortAvailable) {
            const std::u16string text
                = platform::FormatText(u"Failed to open : COM %d - Error Code : %d", static_cast<int>(m_port), check);
            MessageBoxW(nullptr, text.c_str(), u"", MB_OK);
            // Waiting on the stop event instead of sleeping lets a stop request cut the pause
            // short.
            WaitForSingleObject(m_hStopEvent, kRetryMs);
            continue;
        }
        if (OpenPort() != 0) {
            // OpenPort can fail after the device was opened, so it is closed before the next try.
            ClosePort();
            WaitForSingleObject(m_hStopEvent, kRetryMs);
            continue;
        }
        OnOpen();
        ReadLoop();
        // Cleared before OnClose, so SendRaw already refuses while the derived class cleans up.
        SetPortOpen(false);
        OnClose();
        ClosePort();
        WaitForSingleObject(m_hStopEvent, kRetryMs);
    }
    return 1;
}

void CDownloaderRx::ReadLoop()
{
    BYTE buffer[kReadSize];
    // The stop event comes first because the wait reports the lowest signalled index, so a stop
    // wins over a busy port.
    const HANDLE both[2] = { m_hStopEvent, GetPortHandle() };
    bool portSignalled = false;
    while (!IsStopRequested()) {
        DWORD count = 0;
        const LONG result = Read(buffer, kReadSize, &count);
        const bool gotBytes = result == 0 && count > 0;
        if (gotBytes)
            OnReceive(buffer, count);
        // A port that signals yet gives nothing (a line that hung up) would
        // end every wait at once: for one turn only the stop event counts.
        const bool hungUp = portSignalled && !gotBytes;
        const DWORD woke = hungUp ? WaitForSingleObject(m_hStopEvent, kReadPollMs)
                                  : WaitForMultipleObjects(2, both, FALSE, kReadPollMs);
        // Cleared after a turn on the stop event alone, so the next turn waits on both again. A
        // hung-up line thus costs about two reads per 50 ms, and a port that recovers is noticed.
        portSignalled = !hungUp && woke == WAIT_OBJECT_0 + 1;
    }
}

const char* CDownloaderRx::LineErrorText(DWORD errors)
{
    // Matches one exact value, not single bits: 0x0003, overflow and overrun together, gives
    // "Unknown."
    switch (errors) {
    case 0x0001:
        return "Input buffer overflow.";
    case 0x0002:
        return "Buffer overrun.";
    case 0x0004:
        return "Input parity error.";
    case 0x0008:
        return "Framing error.";
    case 0x0010:
        return "Break condition.";
    case 0x0100:
        return "Output buffer full.";
    case 0x0400:
        return "IO device error.";
    case 0x8000:
        return "Unsupported mode.";
    default:
        return "Unknown.";
    }
}

BOOL CDownloaderRx::OnLineError()
{
    const DWORD errors = GetError();
    Trace("%s : %s [Error Code : %s]\r\n", kRxTag, LineErrorText(errors),
        platform::ErrorText(static_cast<DWORD>(GetLastErrorCode())).c_str());
    return TRUE;
}
