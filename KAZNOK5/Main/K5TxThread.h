// Writes the host's queued keys at a fixed pace: after each key written,
// 100 ms, so keys leave at most one every 101 ms. One per library.
#pragma once

#include "CECommonFiles/Thread/WorkerThread.h"
#include "platform/Trace.h"

#include <atomic>

// Owner: CanSendKey, SendQueuedKey (TRUE when a key was popped and written),
// HasQueuedKey and WaitForKey(stop event) (FALSE when stopping).
template <class Owner, bool Vezidu>
class CK5TxThread : public CWorkerThread {
public:
    static constexpr DWORD kPaceMs = 100;

    CK5TxThread() = default;
    ~CK5TxThread() override { Stop(); }

    void SetOwner(Owner* owner) { m_owner = owner; }

    int Run() override
    {
        Trace("%s", Vezidu ? "Vezidu ZE Tx thread is started.\r\n" : "K5 Tx thread is started.\r\n");
        while (!IsStopRequested()) {
            Owner* owner = m_owner.load();
            if (owner && owner->CanSendKey() && owner->SendQueuedKey())
                Sleep(kPaceMs);
            if (owner && owner->HasQueuedKey())
                WaitForSingleObject(m_hStopEvent, 1);
            else if (owner)
                owner->WaitForKey(m_hStopEvent);
            else
                WaitForSingleObject(m_hStopEvent, 1);
        }
        Trace("%s", Vezidu ? "Vezidu ZE Tx thread is stopped.\r\n" : "K5 Tx thread is stopped.\r\n");
        return 1;
    }

private:
    std::atomic<Owner*> m_owner { nullptr };
};
