// Assembly of the head unit's CAN text records from the 8-byte frames of
// 0x480 (message 0x3480): b0 0x10 opens a record (b1 its length, b2..b7
// data); any other b0 continues it with b1..b7. A record completes with the
// byte that fills it; the bytes that follow in that frame are dropped.
//
// Only an open record collects: consecutive frames after a lost first frame
// are dropped, and a declared length the first frame's six bytes already
// pass is dropped and traced, so the 8-bit count never wraps over bytes it
// has written.
#pragma once

#include "CECommonFiles/Decode/MultiFrameBuffer.h"
#include "CECommonFiles/Trace/PrintTrace.h"

// What the record's taker did with a complete record.
enum class EMultiFrameRecord {
    Refused, // not understood: the rest of the frame is dropped
    Kept, // understood, nobody to hand it to: offered again with the next consecutive frame
    Taken, // handed on: the buffer starts again
};

inline constexpr int kMultiFrameBytes = 8;
inline constexpr BYTE kMultiFrameFirst = 0x10;
inline constexpr int kMultiFrameFirstDataAt = 2; // b2..b7 follow the length byte
inline constexpr int kMultiFrameFirstDataBytes = kMultiFrameBytes - kMultiFrameFirstDataAt;

// `onFirst()` runs when a first frame opens a record; `onRecord(data,
// length)` for each complete record, answering an EMultiFrameRecord.
template <class Buffer, class OnFirst, class OnRecord>
void AssembleMultiFrame(Buffer& buffer, const BYTE* frame, OnFirst&& onFirst, OnRecord&& onRecord)
{
    if (frame[0] == kMultiFrameFirst) {
        buffer.Clear();
        onFirst();
        if (frame[1] < kMultiFrameFirstDataBytes) {
            PrintTrace(u"MULTIFRAME : length %d passed by the first frame, dropped.\r\n", frame[1]);
            return;
        }
        buffer.Open = true;
        buffer.ExpectedLength = frame[1];
        for (int i = kMultiFrameFirstDataAt; i < kMultiFrameBytes; ++i)
            buffer.Append(frame[i]);
        return;
    }
    if (!buffer.Open)
        return;
    for (int i = 1; i < kMultiFrameBytes; ++i) {
        if (buffer.IsComplete()) {
            if (onRecord(buffer.Data, static_cast<int>(buffer.ExpectedLength)) == EMultiFrameRecord::Taken)
                buffer.Clear();
            return;
        }
        buffer.Append(frame[i]);
    }
    if (buffer.IsComplete()
        && onRecord(buffer.Data, static_cast<int>(buffer.ExpectedLength)) == EMultiFrameRecord::Taken)
        buffer.Clear();
}
