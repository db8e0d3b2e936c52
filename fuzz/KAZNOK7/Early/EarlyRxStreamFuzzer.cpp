// Raw bytes from the module into the receive loop of KAZNOHGGRD (first byte's
// top bit) or KAZNOK7: unframing, dispatch, decoders and records, in chunks
// of the size the first byte's low bits give.
#include "fuzz/KAZNOK7/Early/EarlyFuzz.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    const std::size_t chunk = 1 + (data[0] & 0x7F) * 16;
    if (data[0] & 0x80)
        velka::fuzz::FeedBytes<early::HGGRDProfile>(data + 1, size - 1, chunk);
    else
        velka::fuzz::FeedBytes<early::K7Profile>(data + 1, size - 1, chunk);
    return 0;
}
