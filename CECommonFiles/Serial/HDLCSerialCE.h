// The polling serial layer with the link's frame codec: received bytes are
// unframed on the reading thread, frames are sent on the caller's thread.
#pragma once

#include "CECommonFiles/Async/Async.h"
#include "CECommonFiles/Serial/NonblockSerialCE.h"

#include <mutex>

class CHDLCSerialCE : public CNonblockSerialCE, public CAsync {
public:
    CHDLCSerialCE(WORD port, int baud);
    // Stops the thread while OnReceive and the codec still exist.
    ~CHDLCSerialCE() override;

    // Feeds every byte to the decoder; good frames go to OnFrame, bad ones to
    // OnCheckError, a full receive buffer to OnOverflow. Returns 1.
    int OnReceive(const BYTE* data, int length) override;
    virtual int PurgeBuffers();
    // Reserved; nothing calls them.
    virtual int OnReserved1() { return 1; }
    virtual int OnReserved2() { return 1; }
    // Encodes and writes one frame. FALSE for no data, a frame that does not
    // fit the transmit buffer, or a failed write (a closed port among them).
    virtual BOOL SendFrame(const BYTE* data, int length);
    // One frame that passed its check; the payload lives only for the call.
    virtual int OnFrame(const BYTE* payload, int length);
    virtual int OnCheckError();
    virtual int OnOverflow();

private:
    // The transmit buffer is one: senders on several threads take turns.
    std::mutex m_txMutex;
};
