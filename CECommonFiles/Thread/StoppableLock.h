// A mutex that a worker can wait for while still obeying its stop event. A
// waiter sleeps on an event of its own, which every unlock sets while it
// waits, instead of trying the lock again and again. lock, try_lock and
// unlock make it usable with std::lock_guard like the std::mutex it wraps;
// like that mutex it is trivially destructible (a library's state that
// outlives its threads may hold one).
#pragma once

#include "platform/Sync.h"

#include <atomic>
#include <mutex>

class CStoppableLock {
public:
    void lock() { m_mutex.lock(); }
    bool try_lock() { return m_mutex.try_lock(); }
    void unlock()
    {
        m_mutex.unlock();
        // Pairs with the waiter's count before its try: either it sees the
        // lock free or this sees it waiting.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (m_waiting.load() == 0)
            return;
        std::lock_guard lock(m_waitersLock);
        for (const Waiter* waiter = m_waiters; waiter; waiter = waiter->next)
            SetEvent(waiter->wake);
    }

    // Locks, or gives up once `stop` is set while another holds the lock;
    // true when locked. `wake` is the caller's own auto-reset event, slept on
    // meanwhile. Without either it just locks.
    bool LockUnlessStopped(HANDLE stop, HANDLE wake)
    {
        if (try_lock())
            return true;
        if (!stop || !wake) {
            lock();
            return true;
        }
        ResetEvent(wake); // nobody sets it while it is not listed
        Waiter self { wake, nullptr };
        {
            std::lock_guard lock(m_waitersLock);
            self.next = m_waiters;
            m_waiters = &self;
            ++m_waiting;
        }
        bool locked = false;
        const HANDLE handles[2] = { stop, wake };
        while (!(locked = try_lock())) {
            const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
            if (woke == WAIT_OBJECT_0)
                break;
            if (woke != WAIT_OBJECT_0 + 1) { // a handle gone: only the plain wait is left
                lock();
                locked = true;
                break;
            }
        }
        {
            std::lock_guard lock(m_waitersLock);
            Waiter** link = &m_waiters;
            while (*link != &self)
                link = &(*link)->next;
            *link = self.next;
            --m_waiting;
        }
        return locked;
    }

private:
    struct Waiter {
        HANDLE wake;
        Waiter* next;
    };

    std::mutex m_mutex;
    std::mutex m_waitersLock; // the list of waiters
    Waiter* m_waiters { nullptr };
    std::atomic<int> m_waiting { 0 };
};
