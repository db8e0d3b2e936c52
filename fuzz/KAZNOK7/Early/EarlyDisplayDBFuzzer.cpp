// One message into the display database of KAZNOHGGRD (first byte odd) or
// KAZNOK7: no decoder may read past the data it was given.
#include "fuzz/KAZNOK7/Early/EarlyFuzz.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    if (data[0] & 1)
        velka::fuzz::DeliverMessage<early::HGGRDProfile>(data + 1, size - 1);
    else
        velka::fuzz::DeliverMessage<early::K7Profile>(data + 1, size - 1);
    return 0;
}
