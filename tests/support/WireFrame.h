// Framing for the wire, as the link's codec does it: the payload with 7D and
// 7E escaped, the FCS low byte then high byte, and a closing 7E.
#pragma once

#include "CECommonFiles/Async/Async.h"

#include <algorithm>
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

// Hands `bytes` to a link's receive path in reads of `chunk` bytes, as its
// serial loop would.
template <class Link>
void FeedInChunks(Link& link, const Bytes& bytes, std::size_t chunk)
{
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        const int count = static_cast<int>(std::min(chunk, bytes.size() - at));
        link.PutReceived(bytes.data() + at, count);
    }
}

}
