// Reassembly buffer of the head unit's CAN text records (frame 0x480, a first
// frame and consecutive frames). Both counters are 8 bits wide and the count
// never passes the declared length, so only the first 255 data bytes are
// ever used; the rest of the 1024 stays zero.
//
//   ExpectedLength (u8) | Count (u8) | Data[1024] | Open
//
// The SM display messages of CAN 0x121 use the same assembly with a
// 2048-byte buffer and 32-bit counters (MultiFrameBufferOf).
#pragma once

#include "platform/Types.h"

template <int Capacity, class Counter>
struct MultiFrameBufferOf {
    Counter ExpectedLength { 0 };
    Counter Count { 0 };
    BYTE Data[Capacity] {};
    // A first frame has opened a text; consecutive frames without one are
    // not collected.
    bool Open { false };

    void Clear() { *this = MultiFrameBufferOf {}; }
    // Callers append only below ExpectedLength, so Count never wraps.
    void Append(BYTE value) { Data[Count++] = value; }
    bool IsComplete() const { return Open && Count == ExpectedLength; }
};

using MultiFrameBuffer = MultiFrameBufferOf<1024, BYTE>;
