// Base of every worker thread: owns the thread and a manual-reset stop event.
// A derived Run polls IsStopRequested (or waits on m_hStopEvent) every turn;
// Stop signals the event and waits for Run to return. A class that overrides
// Run or anything Run calls must Stop in its own destructor, before its part
// of the object is gone.
#pragma once

#include "platform/Sync.h"

#include <atomic>
#include <mutex>

class CWorkerThread {
public:
    CWorkerThread() = default;
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // The thread body; its result becomes the thread's exit code.
    virtual int Run() = 0;
    virtual ~CWorkerThread();

    // FALSE while running or when the event or thread can't be made.
    BOOL Start();
    // FALSE without a stop event, or on the worker's own thread (it would wait
    // for itself); else waits for Run to return and releases both handles.
    // Start and Stop may come from different threads: one waits for the other.
    BOOL Stop();
    BOOL IsRunning() const;
    BOOL IsStopEventSet() const;
    BOOL IsStopRequested() const { return IsStopEventSet(); }
    BOOL Suspend();
    BOOL Resume();

    DWORD GetThreadId() const { return m_dwThreadId; }
    HANDLE GetThreadHandle() const { return m_hThread; }

    static DWORD ThreadProc(void* parameter);

protected:
    // Read by the worker and by callers while Start or Stop writes them.
    std::atomic<DWORD> m_dwThreadId { 0 };
    std::atomic<HANDLE> m_hThread { nullptr };
    std::atomic<HANDLE> m_hStopEvent { nullptr };

private:
    void ReleaseHandles();
    std::mutex m_lifecycle;
};
