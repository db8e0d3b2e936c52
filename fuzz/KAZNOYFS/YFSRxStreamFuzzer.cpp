// Bytes from the module into KAZNOYFS's receive loop, in chunks.
//   byte 0: raw or framed (fuzz/support/PortInput.h); byte 1: the chunk
//   size; then the port bytes
#include "fuzz/KAZNOK7/Early/EarlyFuzz.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 1 << 20)
        return 0;
    velka::fuzz::FeedBytes<early::YFSProfile>(data[0], data + 2, size - 2, 1 + data[1] * 16u);
    return 0;
}
