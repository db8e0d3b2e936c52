// Steps one state machine (the "manager") on a worker thread of its own, so
// the owner's window keeps handling messages and just polls IsRunning.
//
//   owner thread                     runner thread
//   ------------                     -------------
//   GetManager()  (install sink)
//   Initialize()
//   Start(text) -> manager.Init(text)
//                  flag := 1  ---->  manager.Start()
//   IsRunning() ... polls            manager.Step() every 1 ms until FALSE,
//                                    then manager.Stop()
//   Stop()  ---- stop event ---->    manager.Abort() instead
//                                    flag := 0
//
// A manager with SetStopEvent gets the stop event for the run: one that
// waits inside its Step (for an answer) can then sleep until that comes or
// the stop does, rather than return every few milliseconds to be stepped.
#pragma once

#include "CECommonFiles/Thread/WorkerThread.h"
#include "platform/Trace.h"

#include <atomic>
#include <type_traits>

// What the runner drives. Stop and Abort report a result nobody looks at.
class IFWDownload {
public:
    virtual ~IFWDownload() = default;
    // Runs on the runner thread; FALSE ends the run at once.
    virtual BOOL Start() = 0;
    // One step; FALSE once the machine has reached its end.
    virtual BOOL Step() = 0;
    // Releases what the job holds after the last step.
    virtual BOOL Stop() = 0;
    // Releases what the job holds when the run is interrupted.
    virtual BOOL Abort() = 0;
    // Runs on the owner's thread inside the runner's Start; FALSE refuses it.
    virtual BOOL Init(LPCWSTR parameter) = 0;
};

template <typename Manager>
class CStateMachineRunner : public CWorkerThread {
    static_assert(std::is_base_of_v<IFWDownload, Manager>, "the runner drives an IFWDownload");

public:
    CStateMachineRunner() = default;
    // Run uses the manager: the thread has to end before the manager goes.
    ~CStateMachineRunner() override { Stop(); }

    Manager& GetManager() { return m_manager; }

    virtual BOOL Initialize() { return TRUE; }

    // FALSE while a job runs, when the manager refuses the parameter or when
    // the thread can't be made; a refused Start leaves the flag as it was.
    BOOL Start(LPCWSTR parameter)
    {
        if (m_lRunning.load() == 1)
            return FALSE;
        if (!m_manager.Init(parameter))
            return FALSE;
        // The previous body may have lowered the flag but not yet returned;
        // reap it so the base does not refuse the new thread as still running.
        CWorkerThread::Stop();
        ++m_lRunning;
        if (!CWorkerThread::Start()) {
            --m_lRunning;
            return FALSE;
        }
        return TRUE;
    }

    BOOL Stop()
    {
        const BOOL stopped = CWorkerThread::Stop();
        // The body's last act is lowering the flag; reading it here also
        // orders everything the body did before whatever the owner does next.
        DEBUGCHK(!stopped || m_lRunning.load() == 0);
        return stopped;
    }

    // 1 from a successful Start until the thread body has ended.
    LONG IsRunning() const { return m_lRunning.load(); }

protected:
    int Run() override
    {
        const DWORD id = GetCurrentThreadId();
        Trace("SM_RUNNER : Simple State Machine Runner is started [0x%x].\r\n", id);
        if (BeginRun() == 1)
            RunManager();
        EndRun();
        Trace("SM_RUNNER : Simple State Machine Runner is stopped [0x%x].\r\n", id);
        --m_lRunning;
        return 1;
    }

private:
    // The runner's only pacing; the manager measures its own time-outs.
    static constexpr DWORD kStepPauseMs = 1;

    int BeginRun() { return 1; }
    int EndRun() { return 1; }

    int RunManager()
    {
        GiveStopEvent(m_hStopEvent);
        const int result = StepManager();
        GiveStopEvent(nullptr);
        return result;
    }

    void GiveStopEvent(HANDLE stop)
    {
        if constexpr (requires(Manager & manager) { manager.SetStopEvent(stop); })
            m_manager.SetStopEvent(stop);
    }

    int StepManager()
    {
        if (!m_manager.Start()) {
            Trace("SM_RUNNER : Failed to initialize the manager.\r\n");
            return 0;
        }
        for (;;) {
            if (IsStopEventSet()) {
                m_manager.Abort();
                Trace("SM_RUNNER : Manager is interrupted.\r\n");
                return 0;
            }
            if (!m_manager.Step()) {
                m_manager.Stop();
                Trace("SM_RUNNER : Manager is finished.\r\n");
                return 1;
            }
            Sleep(kStepPauseMs);
        }
    }

    Manager m_manager {};
    std::atomic<LONG> m_lRunning { 0 };
};
