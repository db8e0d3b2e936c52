// Resends the configuration when the main object asks: the burst, 500 ms,
// the refresh. Requests during a cycle fold into one more cycle (the queue
// holds one entry, the newest wins).
#pragma once

#include "CECommonFiles/Queue/CommonQueue.h"
#include "CECommonFiles/Thread/WorkSignal.h"
#include "CECommonFiles/Thread/WorkerThread.h"
#include "KAZNOK5/Main/LCTSerial.h"

#include <atomic>

template <class Profile>
class CResendThread : public CWorkerThread {
public:
    static constexpr DWORD kPauseMs = 500;

    CResendThread() = default;
    ~CResendThread() override { Stop(); }

    void SetSerial(CLCTSerial<Profile>* serial) { m_serial = serial; }
    void RequestResend()
    {
        const int request = 1;
        m_queue.Push(&request, sizeof request);
        m_work.Set();
    }
    // Cycles begun so far (for tests and traces).
    int Cycles() const { return m_cycles.load(); }

    int Run() override
    {
        while (!IsStopRequested()) {
            CLCTSerial<Profile>* serial = m_serial.load();
            int request = 0;
            int length = 0;
            if (serial && !m_queue.IsEmpty() && m_queue.Pop(&request, length)) {
                ++m_cycles;
                serial->SendConfig();
                Sleep(kPauseMs);
                serial->SendPoll();
                continue;
            }
            m_work.Wait(m_hStopEvent);
        }
        return 1;
    }

private:
    struct Entry {
        BYTE Data[4];
        int Length;
    };

    std::atomic<CLCTSerial<Profile>*> m_serial { nullptr };
    CCmnQueue<Entry, EQueueFull::DropOldest> m_queue { 2 };
    CWorkSignal m_work;
    std::atomic<int> m_cycles { 0 };
};
