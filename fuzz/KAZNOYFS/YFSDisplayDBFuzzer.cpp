// One message into KAZNOYFS's display database: no decoder may read past the
// data it was given.
#include "fuzz/KAZNOK7/Early/EarlyFuzz.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    velka::fuzz::DeliverMessage<early::YFSProfile>(data, size);
    return 0;
}
