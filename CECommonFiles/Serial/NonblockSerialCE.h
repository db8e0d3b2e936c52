// A serial port with its own reading thread.
//
//   wait for the port (CheckPort, OpenPort; 1000 ms apart while they fail)
//     -> open: read what arrived, hand it to OnReceive, wait <= 20 ms
//     -> stop: close, OnPortClosed
//
// The wait between reads is one wait on the stop event and the port together,
// so a byte is handed on as soon as it arrives; 20 ms is only the longest
// pause. The 5-second tick and the silence count run on elapsed time, so
// they keep their period however often the thread wakes.
#pragma once

#include "CECommonFiles/Serial/Serial.h"
#include "CECommonFiles/Thread/WorkerThread.h"

#include <atomic>

// Notifications of the port's life, on the reading thread; results ignored.
class INonblockSerialListener {
public:
    virtual ~INonblockSerialListener() = default;
    virtual int OnPortOpened() = 0;
    // About 20 s without data (every fourth silent tick).
    virtual int OnNoData() = 0;
    // Every 5 s while the port is open.
    virtual int OnTick() = 0;
    virtual int OnPortClosed() = 0;
};

// The tick and silence logic of the reading thread, fed with GetTickCount
// values so it can be driven without waiting (differences are unsigned, so
// the counter may wrap).
//
//   poll with data: counter := 3
//   more than 5000 ms since the last tick: tick; a tick without data in its
//   own poll counts down, and below 0 gives "no data" and counter := 3
class CSilenceCounter {
public:
    static constexpr DWORD kTickPeriodMs = 5000;
    static constexpr int kSilentTicks = 3;

    struct Result {
        bool tick { false };
        bool noData { false };
    };

    void Start(DWORD now)
    {
        m_lastTick = now;
        m_counter = kSilentTicks;
    }
    void PortOpened(DWORD now) { m_lastTick = now; }
    Result Poll(DWORD now, bool data);
    int Counter() const { return m_counter; }

private:
    DWORD m_lastTick { 0 };
    int m_counter { kSilentTicks };
};

class CNonblockSerialCE : public CSerial, public CWorkerThread {
public:
    static constexpr int kReadChunk = 4096;
    static constexpr DWORD kQueueSize = 4096;
    static constexpr DWORD kRetryMs = 1000;
    static constexpr DWORD kPollMs = 20;

    CNonblockSerialCE(int port, int baud);
    // Stops the thread while this class's Run and OnReceive still exist.
    ~CNonblockSerialCE() override;

    // A chunk of received bytes, on the reading thread. A poll counts as
    // having brought data only when this returns 1.
    virtual int OnReceive(const BYTE* data, int length);

    // Open("COM<port>:"), Setup and non-blocking reads: the first error, or 0.
    LONG OpenPort();
    int ClosePort();
    // One read; OnReceive's result when bytes came, else 0.
    int ReadAndDispatch();

    int Run() override;

    // Set these before Start.
    void SetPortNumber(int port) { m_nPort = port; }
    int GetPortNumber() const { return m_nPort; }
    void SetBaud(int baud) { m_nBaud = baud; }
    void SetListener(INonblockSerialListener* listener) { m_pListener = listener; }

protected:
    int m_nPort;
    int m_nBaud;
    std::atomic<INonblockSerialListener*> m_pListener { nullptr };

private:
    void Notify(int (INonblockSerialListener::*notification)());
    // Up to `milliseconds` on the stop event and the port's input.
    void WaitForStopOrData(DWORD milliseconds);
};
