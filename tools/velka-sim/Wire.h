// Frames as the module puts them on the line, good or deliberately bad.
//
//   good      payload (7D/7E escaped) | FCS low | FCS high | 7E   (the codec's Encode)
//   corrupt   the same with one bit of the FCS flipped: the host's check fails
//   truncate  the first N bytes of the good frame, then 7E
#pragma once

#include "platform/Types.h"

#include <string>
#include <vector>

namespace velka::sim {

enum class FrameFault {
    None,
    Corrupt,
    Truncate,
};

using Bytes = std::vector<BYTE>;

// `payload` is the message: 16-bit little-endian id, then data.
Bytes BuildFrame(const Bytes& payload, FrameFault fault = FrameFault::None, int truncateAt = 0);

// A message: id then data bytes.
Bytes MakeMessage(WORD id, const BYTE* data, std::size_t length);

// "04 01 3D 00" (upper-case hex pairs).
std::string HexBytes(const BYTE* data, std::size_t length);
inline std::string HexBytes(const Bytes& bytes) { return HexBytes(bytes.data(), bytes.size()); }
// "1009".
std::string HexId(WORD id);

}
