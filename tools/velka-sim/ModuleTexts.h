// Module messages that carry more than one frame's worth: the head unit's
// CAN text records (0x3480 frames), 422 text records (0x2016) and the
// 100x100 picture (0x2017 segments).
//
//   0x3480 first frame        10 | length | record bytes 0..5
//          consecutive frame  21, 22, ... | next 7 bytes (the last padded with 00)
//   0x2016                    length (u16 LE) | record
//   0x2017                    kind | L1 (u16 LE) | L2 (u16 LE) | index | count | bytes
//
// A picture segment carries L1 = the pixels it holds (the host adds L1 to its
// pixel count) and run-length coded bytes: '~' c n for a run, "~~" for one '~'.
#pragma once

#include "tools/velka-sim/Wire.h"

#include <string>
#include <string_view>
#include <vector>

namespace velka::sim {

inline constexpr WORD kMsgText422 = 0x2016;
inline constexpr WORD kMsgPictureSegment = 0x2017;
inline constexpr WORD kMsgCanText = 0x3480;
inline constexpr int kPicturePixelCount = 100 * 100;
inline constexpr int kMaxCanTextRecord = 255; // the host's length byte
inline constexpr int kMaxSegmentPixels = 2048; // the host decodes no more per segment

// Data of the 0x3480 frames of one record (at most 255 bytes); a record that
// fits the first frame gets one consecutive frame, which completes it.
std::vector<Bytes> CanTextFrames(const Bytes& record);

// Data of the 0x2016 message.
Bytes Text422Data(const Bytes& record);

// `runs`: repeats of 4 or more become '~' c n; else every byte as itself.
Bytes RunLengthEncode(const BYTE* pixels, std::size_t count, bool runs);

// Data of the 0x2017 segments of a whole picture in `segments` equal parts
// (5 to 10, so none holds more than 2048 pixels). The host reads a segment's
// bytes only up to position L1, so a part whose doubled '~' make it longer
// than its pixels plus one cannot be sent: false and `error` then.
bool PictureSegments(
    BYTE kind, const Bytes& pixels, int segments, bool runs, std::vector<Bytes>& out, std::string& error);

// Named pictures: "gradient" (pixel i = (i % 100 + 3 * (i / 100)) & 0xFF,
// 0x7E given as 0x7F so that no '~' needs doubling) and "solid" (every pixel
// `value`). Empty for another name.
Bytes PicturePattern(std::string_view name, BYTE value, int count = kPicturePixelCount);

}
