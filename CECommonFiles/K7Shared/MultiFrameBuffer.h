// Reassembly buffer of the head unit's CAN text records (frame 0x480, a first
// frame and consecutive frames). Both counters are 8 bits wide and the count
// never passes the declared length, so only the first 255 data bytes are
// ever used; the rest of the 1024 stays zero.
//
//   ExpectedLength (u8) | Count (u8) | Data[1024] | Open
#pragma once

#include "platform/Types.h"

struct MultiFrameBuffer {
    BYTE ExpectedLength { 0 };
    BYTE Count { 0 };
    BYTE Data[1024] {};
    // A first frame has opened a text; consecutive frames without one are
    // not collected.
    bool Open { false };

    void Clear() { *this = MultiFrameBuffer {}; }
    // Callers append only below ExpectedLength, so Count never wraps.
    void Append(BYTE value) { Data[Count++] = value; }
    bool IsComplete() const { return Open && Count == ExpectedLength; }
};
