// The transmit thread: drains the link's queue onto the port, then rests
// 100 ms. A message popped while the port is closed is lost.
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
