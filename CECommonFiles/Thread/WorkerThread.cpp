#include "CECommonFiles/Thread/WorkerThread.h"

#include "platform/Trace.h"

namespace {
// The worker whose Run executes on this thread, to refuse a self-Stop.
thread_local const CWorkerThread* t_running_worker = nullptr;
}

CWorkerThread::~CWorkerThread() { Stop(); }

void CWorkerThread::ReleaseHandles()
{
    if (m_hThread)
        CloseHandle(m_hThread);
    if (m_hStopEvent)
        CloseHandle(m_hStopEvent);
    m_hThread = nullptr;
    m_hStopEvent = nullptr;
    m_dwThreadId = 0;
}

BOOL CWorkerThread::Start()
{
    if (t_running_worker == this)
        return FALSE; // running, and a Stop may hold the lock waiting for us
    std::lock_guard lock(m_lifecycle);
    if (IsRunning())
        return FALSE;
    // A thread whose Run returned by itself still holds its handles: reap them
    // so a restart does not leak a thread and an event.
    if (m_hThread || m_hStopEvent)
        ReleaseHandles();

    m_hStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!m_hStopEvent)
        return FALSE;
    DWORD id = 0;
    m_hThread = CreateThread(nullptr, 0, &CWorkerThread::ThreadProc, this, 0, &id);
    if (!m_hThread) {
        ReleaseHandles();
        return FALSE;
    }
    m_dwThreadId = id;
    return TRUE;
}

BOOL CWorkerThread::Stop()
{
    if (!m_hStopEvent)
        return FALSE;
    if (t_running_worker == this) {
        DEBUGCHK(!"Stop on the worker's own thread");
        return FALSE;
    }
    std::lock_guard lock(m_lifecycle);
    if (!m_hStopEvent)
        return FALSE;
    if (!SetEvent(m_hStopEvent))
        return FALSE;
    if (m_hThread)
        WaitForSingleObject(m_hThread, INFINITE);
    ReleaseHandles();
    return TRUE;
}

BOOL CWorkerThread::IsRunning() const
{
    DWORD code = 0;
    if (!m_hThread || !GetExitCodeThread(m_hThread, &code))
        return FALSE;
    return code == STILL_ACTIVE ? TRUE : FALSE;
}

BOOL CWorkerThread::IsStopEventSet() const
{
    return m_hStopEvent && WaitForSingleObject(m_hStopEvent, 0) == WAIT_OBJECT_0 ? TRUE : FALSE;
}

BOOL CWorkerThread::Suspend() { return m_hThread ? (SuspendThread(m_hThread), TRUE) : FALSE; }
BOOL CWorkerThread::Resume() { return m_hThread ? (ResumeThread(m_hThread), TRUE) : FALSE; }

DWORD CWorkerThread::ThreadProc(void* parameter)
{
    if (!parameter)
        return static_cast<DWORD>(-1);
    auto* worker = static_cast<CWorkerThread*>(parameter);
    t_running_worker = worker;
    int result = worker->Run();
    t_running_worker = nullptr;
    return static_cast<DWORD>(result);
}
