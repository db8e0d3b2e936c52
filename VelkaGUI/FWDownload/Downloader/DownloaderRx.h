// A serial receiver of its own: the port, a reading thread and a frame
// encoder in one object, with notifications for what derives from it.
//
//   reading thread   check port -> open -> OnOpen -> read loop (OnReceive)
//                    -> OnClose -> close; a missing or busy port shows a box
//                    and is tried again every 1000 ms
//   any thread       SendFrame (framed link message), SendRaw (bytes as they are)
//
// Between reads the thread waits up to 50 ms on its stop event and the port
// together, so bytes that arrive are read at once.
#pragma once

#include "CECommonFiles/Async/Async.h"
#include "CECommonFiles/Serial/Serial.h"
#include "CECommonFiles/Thread/WorkerThread.h"

#include <atomic>
#include <mutex>

class CDownloaderRx : public CSerial, public CWorkerThread {
public:
    static constexpr DWORD kReadPollMs = 50;
    static constexpr DWORD kRetryMs = 1000;
    static constexpr DWORD kReadSize = 4096;

    CDownloaderRx(WORD port, int baud);
    ~CDownloaderRx() override;

    // Encodes and writes one link message; TRUE when the write reported no error.
    BOOL SendFrame(const BYTE* data, int length);
    // FALSE while the port is not open; else TRUE when the write reported no error.
    BOOL SendRaw(const BYTE* data, DWORD length);

    LONG OpenPort();
    BOOL ClosePort();

    int Run() override;

    // The line's error bits, traced by name.
    BOOL OnLineError();
    // "Input buffer overflow." ... "Unknown." for one set of error bits.
    static const char* LineErrorText(DWORD errors);

    BOOL IsPortOpen() const { return m_portOpen.load(std::memory_order_acquire) ? TRUE : FALSE; }
    WORD GetPortNumber() const { return m_port; }
    int GetBaud() const { return m_baud; }

protected:
    virtual BOOL OnOpen() = 0;
    virtual BOOL OnClose() = 0;
    virtual BOOL OnReceive(const BYTE* data, DWORD length) = 0;
    // A port stand-in (tests) opens without the device.
    void SetPortOpen(bool open) { m_portOpen.store(open ? 1 : 0, std::memory_order_release); }

private:
    void ReadLoop();

    std::atomic<int> m_portOpen { 0 };
    WORD m_port;
    int m_baud; // kept only: the module's line is always 115200
    std::mutex m_encodeLock; // the encoder's transmit buffer
    CAsync4096 m_async { TRUE };
};
