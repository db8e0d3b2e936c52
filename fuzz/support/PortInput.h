// Port bytes for the targets that read a link. Random bytes almost never pass
// the link's CRC-16, so most inputs are framed here by the link's own encoder
// and the decoders behind it see fuzzed frames; a share stays raw.
//
//   byte 0: the mode: a multiple of 4 hands the rest to the port as it is;
//           anything else reads the rest as pieces
//   piece:  two bytes, low first: bits 0-14 the length (cut to what is
//           left), bit 15 set for bytes as they are, clear for one frame of
//           them as the link encodes it (escaped, FCS, closing 7E)
//
// The target's own header bytes (library, chunk size) follow byte 0 and are
// read by the target before the port bytes.
#pragma once

#include "CECommonFiles/Async/Async.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace velka::fuzz {

inline bool Framed(BYTE mode) { return mode % 4 != 0; }

// The bytes the port hands over; kept in a buffer for the whole run when framed.
inline std::span<const BYTE> PortBytes(CAsyncCore& codec, BYTE mode, const BYTE* data, std::size_t size)
{
    if (!Framed(mode))
        return { data, size };
    static std::vector<BYTE> out;
    out.clear();
    bool afterRaw = false;
    std::size_t at = 0;
    while (at + 2 <= size) {
        const unsigned word = data[at] | (data[at + 1] << 8);
        at += 2;
        const std::size_t length = std::min<std::size_t>(word & 0x7FFF, size - at);
        if (word & 0x8000) {
            out.insert(out.end(), data + at, data + at + length);
            afterRaw = length > 0;
        } else if (codec.Encode(data + at, static_cast<int>(length))) {
            // A flag ends whatever raw bytes began, so the frame starts clean.
            if (afterRaw)
                out.push_back(0x7E);
            int count = 0;
            const BYTE* frame = codec.GetTxFrame(&count);
            out.insert(out.end(), frame, frame + count);
            codec.ClearTx();
            afterRaw = false;
        }
        at += length;
    }
    return out;
}

}
