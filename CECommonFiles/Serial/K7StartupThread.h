// A one-shot thread that runs its owner's start-up sequence, so the link's
// own thread reads the module's answers meanwhile.
#pragma once

#include "CECommonFiles/Serial/StartupRunner.h"
#include "CECommonFiles/Thread/WorkerThread.h"

class CK7StartupThread : public CWorkerThread {
public:
    ~CK7StartupThread() override { Stop(); }
    void SetOwner(IStartupRunner* owner) { m_owner = owner; }
    int Run() override;

private:
    IStartupRunner* m_owner { nullptr };
};
