#include "VelkaGUI/Comm/Zaziziv/ZizidizIrORori.h"

#include "VelkaGUI/Comm/Zaziziv/VuruzerEdodiv.h"
#include "platform/Trace.h"

CZizidizIrORori::~CZizidizIrORori() { CWorkerThread::Stop(); }

int CZizidizIrORori::Run()
{
    Trace("GS message Tx Q proc is started.\r\n");
    while (!IsStopRequested()) {
        if (!m_link) {
            WaitForSingleObject(m_hStopEvent, INFINITE);
            break;
        }
        // A failed write leaves the rest queued: it goes after the rest
        // without waiting for another push.
        if (m_link->GetTxQueue().IsEmpty() && !m_link->WaitForTx(m_hStopEvent))
            break;
        while (m_link->ProcessTxQueue() && !IsStopRequested()) { }
        // The rest also ends on the stop request.
        WaitForSingleObject(m_hStopEvent, kRestMs);
    }
    return 1;
}
