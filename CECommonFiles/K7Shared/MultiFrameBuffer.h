// Reassembly buffer of the head unit's CAN text records (frame 0x480, a first
// frame and consecutive frames). Both counters are 8 bits wide, so only the
// first 255 data bytes are ever used; the rest of the 1024 stays zero.
//
//   ExpectedLength (u8) | Count (u8) | Data[1024]
#pragma once

#include "platform/Types.h"

struct MultiFrameBuffer {
    BYTE ExpectedLength { 0 };
    BYTE Count { 0 };
    BYTE Data[1024] {};

    void Clear() { *this = MultiFrameBuffer {}; }
    // Count wraps at 256 and so never indexes past Data.
    void Append(BYTE value) { Data[Count++] = value; }
    bool IsComplete() const { return Count == ExpectedLength; }
};
