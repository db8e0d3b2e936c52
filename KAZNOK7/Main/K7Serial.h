// The link to the Velka module: one port, one serial thread, a one-shot
// start-up thread, and the keep-alive.
//
//   serial thread:  wait for the port -> open -> +200 ms start-up thread
//                   -> read, unframe, deliver; keep-alive every 5000 ms
//   start-up:       config, 1000 ms, then 4 x (config, refresh) 100 ms apart
//   host thread:    Send (the key frame)
//
// Frames going out (id little-endian, then the codec's FCS and 7E):
//
//   0x1009 config   09 10 | maker | unit | vehicle (u16) | A | B (u16)
//   0x1003 refresh  03 10
//   0x1001 key      01 10 | 00 x5 | extra | state==1 | key
//
// Three threads send, so one lock covers each frame's Encode, Write and
// ClearTx, and the port's open and close: frames never interleave and never
// go to a port half closed.
#pragma once

#include "CECommonFiles/Async/Async.h"
#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "CECommonFiles/Serial/Serial.h"
#include "CECommonFiles/Thread/WorkerThread.h"

#include <atomic>
#include <mutex>

inline constexpr WORD MSG_HOST_KEY = 0x1001;
inline constexpr WORD MSG_HOST_REFRESH = 0x1003;
inline constexpr WORD MSG_HOST_CONFIG = 0x1009;

class IK7MessageReceiver {
public:
    // One message: id, the data after the id, and its length (0 or more).
    virtual int OnMessage(WORD id, const BYTE* data, int length) = 0;
    virtual ~IK7MessageReceiver() = default;
};

class IStartupRunner {
public:
    virtual int RunStartupSequence() = 0;
    virtual ~IStartupRunner() = default;
};

class CK7StartupThread : public CWorkerThread {
public:
    ~CK7StartupThread() override { Stop(); }
    void SetOwner(IStartupRunner* owner) { m_owner = owner; }
    int Run() override;

private:
    IStartupRunner* m_owner { nullptr };
};

class CK7Serial : public CWorkerThread, public CSerial, public CAsync, public IStartupRunner {
public:
    static constexpr int kDefaultPort = 3;
    static constexpr int kDefaultBaud = 115200;
    static constexpr DWORD kQueueSize = 4096;
    static constexpr int kReadChunk = 2048;
    static constexpr int kSerialPriority = 251;
    static constexpr DWORD kPortRetryMs = 1000;
    static constexpr DWORD kFirstConfigMs = 200;
    static constexpr DWORD kStartupPauseMs = 1000;
    static constexpr DWORD kStartupPairGapMs = 100;
    static constexpr int kStartupPairs = 4;
    static constexpr DWORD kKeepAliveMs = 5000;

    // `deliveryLock` is the library's: frames are decoded and delivered only
    // while holding it.
    CK7Serial(DeviceTableProfile tables, std::mutex& deliveryLock);
    ~CK7Serial() override;

    void SetPort(int port, int baud);
    void SetDeviceConfig(const DeviceConfig& config);
    void SetReceiver(IK7MessageReceiver* receiver) { m_receiver = receiver; }

    // TRUE when the whole frame was written.
    BOOL Send(const BYTE* data, int length);
    // FALSE without sending when the configuration block is invalid.
    BOOL SendConfig();
    BOOL SendPoll();
    int RunStartupSequence() override;

    LONG OpenPort();
    BOOL ClosePort();
    // One non-blocking read and its unframing.
    int Receive();
    BOOL Deliver(const BYTE* payload, int length);
    // Unframes bytes as if read from the port (the receive loop's second half).
    void PutReceived(const BYTE* data, int count);

    int Run() override;

    // TRUE on this link's serial thread (where every callback runs).
    BOOL IsSerialThread() const;

private:
    // Waits for the delivery lock while obeying the stop event; false when
    // the thread is asked to stop first.
    bool LockDelivery();
    void RunOpenPort();

    DeviceTableProfile m_tables;
    std::mutex& m_deliveryLock;
    int m_port { kDefaultPort };
    int m_baud { kDefaultBaud };
    WCHAR m_portName[16] { u"COM3:" };
    IK7MessageReceiver* m_receiver { nullptr };
    DeviceConfig m_config { 0, 0, 0, 0, 4, 150 };
    CK7StartupThread m_startup;

    std::mutex m_txLock; // Encode + Write + ClearTx of one frame; open and close
    std::atomic<DWORD> m_serialThreadId { 0 };
    std::atomic<bool> m_invalidConfigTraced { false };
};
