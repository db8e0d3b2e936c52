// Framing for the wire, as the link's codec does it: the payload with 7D and
// 7E escaped, the FCS low byte then high byte, and a closing 7E.
#pragma once

#include "CECommonFiles/Async/Async.h"

#include <memory>
#include <vector>

namespace velka::test {

using Bytes = std::vector<BYTE>;

// One payload framed.
inline Bytes Encoded(const Bytes& payload)
{
    auto codec = std::make_unique<CAsync>(TRUE); // 32 KiB: not on a test thread's stack
    codec->Encode(payload.data(), static_cast<int>(payload.size()));
    int length = 0;
    const BYTE* frame = codec->GetTxFrame(&length);
    return Bytes(frame, frame + length);
}

// One message framed: the id little-endian, then the data.
inline Bytes FrameMessage(WORD id, const Bytes& data)
{
    Bytes payload { static_cast<BYTE>(id & 0xFF), static_cast<BYTE>(id >> 8) };
    payload.insert(payload.end(), data.begin(), data.end());
    return Encoded(payload);
}

}
