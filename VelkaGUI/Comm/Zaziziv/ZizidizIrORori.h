// The transmit thread: drains the link's queue onto the port, then rests
// 100 ms before the next drain, so the module sees the same pace as from a
// 100 ms poll. Between messages it sleeps on the queue's event. A message
// popped while the port is closed is lost.
#pragma once

#include "CECommonFiles/Thread/WorkerThread.h"

class CVuruzerEdodiv;

class CZizidizIrORori : public CWorkerThread {
public:
    static constexpr DWORD kRestMs = 100;

    ~CZizidizIrORori() override;

    // Before Start; not owned.
    void SetLink(CVuruzerEdodiv* link) { m_link = link; }

    int Run() override;

private:
    CVuruzerEdodiv* m_link { nullptr };
};
