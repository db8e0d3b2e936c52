/*
 * Joins a serial port to a frame codec: OnReceive decodes incoming bytes and reports each outcome
 * through a virtual hook, while SendFrame encodes and writes one frame at a time. The hooks here
 * only return 1, so a derived class overrides those it needs.
 */
#include "CECommonFiles/Serial/HDLCSerialCE.h"

CHDLCSerialCE::CHDLCSerialCE(WORD port, int baud)
    : CNonblockSerialCE(port, baud)
    , CAsync(TRUE)
{
}

CHDLCSerialCE::~CHDLCSerialCE() { Stop(); }

int CHDLCSerialCE::OnReceive(const BYTE* data, int length)
{
    PutBytes(data, length, [this](int result) {
        switch (result) {
        case kFrameGood: {
            int payloadLength = 0;
            const BYTE* payload = GetRxFrame(&payloadLength);
            // A good frame with an empty payload is dropped without a call to OnFrame.
            if (payloadLength >= 1)
                OnFrame(payload, payloadLength);
            break;
        }
        case kFrameBad:
            OnCheckError();
            break;
        case kOverflow:
            OnOverflow();
            break;
        }
        // Runs after every outcome, so the next frame starts from an empty receive buffer.
        ClearRx();
    });
    return 1;
}

int CHDLCSerialCE::PurgeBuffers()
{
    PurgeRxTx();
    return 1;
}

BOOL CHDLCSerialCE::SendFrame(const BYTE* data, int length)
{
    if (!data || length < 1)
        return FALSE;
    std::lock_guard lock(m_txMutex);
    BOOL sent = FALSE;
    if (Encode(data, length)) {
        int frameLength = 0;
        const BYTE* frame = GetTxFrame(&frameLength);
        if (frameLength > 0)
            sent = Write(frame, static_cast<DWORD>(frameLength), nullptr, nullptr, INFINITE) == ERROR_SUCCESS;
    }
    // Runs after a failed encode or write too, still under the lock, so nothing is left over for
    // the next sender.
    ClearTx();
    return sent;
}

int CHDLCSerialCE::OnFrame(const BYTE*, int) { return 1; }
int CHDLCSerialCE::OnCheckError() { return 1; }
int CHDLCSerialCE::OnOverflow() { return 1; }
