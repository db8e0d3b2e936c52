// Assembly of the head unit's CAN text records from the 8-byte frames of
// 0x480 (message 0x3480): b0 0x10 opens a record (b1 its length, b2..b7
// data); any other b0 continues it with b1..b7. A record completes with the
// byte that fills it; what follows in that frame stays in the cleared buffer
// until the next first frame drops it.
#pragma once

#include "CECommonFiles/K7Shared/MultiFrameBuffer.h"

// What the record's taker did with a complete record.
enum class EMultiFrameRecord {
    Refused, // not understood: the rest of the frame is dropped
    Kept, // understood, nobody to hand it to: the buffer stays as it is
    Taken, // handed on: the buffer starts again
};

inline constexpr int kMultiFrameBytes = 8;
inline constexpr BYTE kMultiFrameFirst = 0x10;

// `onFirst()` runs when a first frame opens a record; `onRecord(data,
// length)` for each complete record, answering an EMultiFrameRecord.
template <class OnFirst, class OnRecord>
void AssembleMultiFrame(MultiFrameBuffer& buffer, const BYTE* frame, OnFirst&& onFirst, OnRecord&& onRecord)
{
    constexpr int kFirstFrameDataAt = 2; // b2..b7 follow the length byte
    if (frame[0] == kMultiFrameFirst) {
        buffer.Clear();
        onFirst();
        buffer.ExpectedLength = frame[1];
        for (int i = kFirstFrameDataAt; i < kMultiFrameBytes; ++i)
            buffer.Append(frame[i]);
        return;
    }
    for (int i = 1; i < kMultiFrameBytes; ++i) {
        if (buffer.IsComplete()) {
            const EMultiFrameRecord taken = onRecord(buffer.Data, static_cast<int>(buffer.ExpectedLength));
            if (taken == EMultiFrameRecord::Refused)
                return;
            if (taken == EMultiFrameRecord::Taken)
                buffer.Clear();
        }
        buffer.Append(frame[i]);
    }
    if (buffer.IsComplete()
        && onRecord(buffer.Data, static_cast<int>(buffer.ExpectedLength)) == EMultiFrameRecord::Taken)
        buffer.Clear();
}
