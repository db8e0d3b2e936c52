// Bytes from the module into the receive loop of KAZNOHGGRD or KAZNOK7:
// unframing, dispatch, decoders and records, in chunks.
//   byte 0: raw or framed (fuzz/support/PortInput.h); byte 1: the library
//   (top bit) and the chunk size (low bits); then the port bytes
#include "fuzz/KAZNOK7/Early/EarlyFuzz.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 1 << 20)
        return 0;
    const std::size_t chunk = 1 + (data[1] & 0x7F) * 16;
    if (data[1] & 0x80)
        velka::fuzz::FeedBytes<early::HGGRDProfile>(data[0], data + 2, size - 2, chunk);
    else
        velka::fuzz::FeedBytes<early::K7Profile>(data[0], data + 2, size - 2, chunk);
    return 0;
}
