// Raw bytes from the module into KAZNOYFS's receive loop, in chunks of the
// size the first byte gives.
#include "fuzz/KAZNOK7/Early/EarlyFuzz.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    velka::fuzz::FeedBytes<early::YFSProfile>(data + 1, size - 1, 1 + data[0] * 16u);
    return 0;
}
