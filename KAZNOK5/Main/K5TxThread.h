// Writes the host's queued keys at a fixed pace: after each key taken from
// the queue, 100 ms, so keys leave at most one every 101 ms. A key whose
// write failed is lost and keeps the pace too, so the next never follows it
// at once. One per library, shared by its objects: the owner is the object
// initialised last.
//
// Between keys the thread sleeps until there is something to do: a key
// queued, the owner's port opened (a key waits while it is away), a new
// owner, or the stop.
#pragma once

#include "CECommonFiles/Serial/PortOpenedListener.h"
#include "CECommonFiles/Thread/WorkSignal.h"
#include "CECommonFiles/Thread/WorkerThread.h"
#include "platform/Trace.h"

#include <atomic>
#include <mutex>

// The object whose key queue the thread drains.
class IK5KeySource {
public:
    virtual ~IK5KeySource() = default;
    virtual BOOL CanSendKey() const = 0;
    // TRUE when a key was popped, whether its write went through or not (a
    // key that failed is not retried).
    virtual BOOL SendQueuedKey() = 0;
    virtual BOOL HasQueuedKey() const = 0;
};

template <bool Vezidu>
class CK5TxThread : public CWorkerThread, public IPortOpenedListener {
public:
    static constexpr DWORD kPaceMs = 100;

    CK5TxThread() = default;
    ~CK5TxThread() override { Stop(); }

    // The owner is used only under the lock, so once SetOwner or
    // ReleaseOwner returns the thread no longer touches the previous one.
    void SetOwner(IK5KeySource* owner)
    {
        {
            std::lock_guard lock(m_ownerLock);
            m_owner = owner;
        }
        m_work.Set();
    }
    // Forgets `owner` when it is the owner; true when it was.
    bool ReleaseOwner(const IK5KeySource* owner)
    {
        std::lock_guard lock(m_ownerLock);
        if (m_owner != owner)
            return false;
        m_owner = nullptr;
        return true;
    }
    bool IsOwner(const IK5KeySource* owner)
    {
        std::lock_guard lock(m_ownerLock);
        return m_owner == owner;
    }
    // A key was queued.
    void Wake() { m_work.Set(); }
    // A link's port opened: a waiting key may leave now.
    void OnPortOpened() override { m_work.Set(); }
    // Passes of the loop so far (tests count them while a key waits).
    int Passes() const { return m_passes.load(); }

    int Run() override
    {
        Trace("%s", Vezidu ? "Vezidu ZE Tx thread is started.\r\n" : "K5 Tx thread is started.\r\n");
        while (!IsStopRequested()) {
            ++m_passes;
            bool popped = false;
            bool more = false; // a key is left and the port is there for it
            {
                std::lock_guard lock(m_ownerLock);
                if (m_owner && m_owner->CanSendKey()) {
                    popped = m_owner->SendQueuedKey();
                    more = m_owner->HasQueuedKey();
                }
            }
            // The pace, and each pass ends at the stop event.
            if (popped && WaitForSingleObject(m_hStopEvent, kPaceMs) == WAIT_OBJECT_0)
                break;
            // A key that waits for the port is woken by its opening.
            if (!more && !m_work.Wait(m_hStopEvent))
                break;
        }
        Trace("%s", Vezidu ? "Vezidu ZE Tx thread is stopped.\r\n" : "K5 Tx thread is stopped.\r\n");
        return 1;
    }

private:
    std::mutex m_ownerLock;
    IK5KeySource* m_owner { nullptr };
    CWorkSignal m_work;
    std::atomic<int> m_passes { 0 };
};
