// The dialog's Zaziziv wiring on "COM<n>:": the decoder behind the link and
// the transmit thread on it, running while the object lives or until Stop.
#pragma once

#include "VelkaGUI/Comm/Zaziziv/DezuzuzOdedoduVA.h"
#include "VelkaGUI/Comm/Zaziziv/VuruzerEdodiv.h"
#include "VelkaGUI/Comm/Zaziziv/ZizidizIrORori.h"

namespace velka::test {

struct RunningZazizivLink {
    explicit RunningZazizivLink(int port, IVuvazidDisplayListener* listener = nullptr)
    {
        db.SetListener(listener);
        link.SetPort(port, 115200);
        link.SetReceiver(&db);
        tx.SetLink(&link);
        link.Start();
        tx.Start();
    }
    ~RunningZazizivLink() { Stop(); }
    RunningZazizivLink(const RunningZazizivLink&) = delete;
    RunningZazizivLink& operator=(const RunningZazizivLink&) = delete;

    // The transmit thread first: it writes into the link.
    void Stop()
    {
        tx.Stop();
        link.Stop();
    }

    CDezuzuzOdedoduVA db;
    CVuruzerEdodiv link;
    CZizidizIrORori tx;
};

}
