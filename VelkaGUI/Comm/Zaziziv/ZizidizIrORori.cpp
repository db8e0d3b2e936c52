#include "VelkaGUI/Comm/Zaziziv/ZizidizIrORori.h"

#include "VelkaGUI/Comm/Zaziziv/VuruzerEdodiv.h"
#include "platform/Trace.h"

CZizidizIrORori::~CZizidizIrORori() { CWorkerThread::Stop(); }

int CZizidizIrORori::Run()
{
    Trace("GS message Tx Q proc is started.\r\n");
    while (!IsStopRequested()) {
        if (m_link) {
            while (m_link->ProcessTxQueue() && !IsStopRequested()) { }
        }
        // The rest also ends on the stop request.
        WaitForSingleObject(m_hStopEvent, kRestMs);
    }
    return 1;
}
