// One message (id and data) straight into the display database of either
// library: no decoder may read past the data it was given.
#include "KAZNOK7/Main/K7Main.h"
#include "KAZNOK7/Main/K7Profile.h"

#include <cstdint>
#include <vector>

namespace {

template <class Profile>
void Deliver(WORD id, const BYTE* data, int length)
{
    static auto* main = new CK7Main<Profile>();
    main->DisplayDB.SetListener(main);
    // An exact copy, so a read past the end lands outside the allocation.
    std::vector<BYTE> copy(data, data + length);
    main->DisplayDB.OnMessage(id, copy.empty() ? nullptr : copy.data(), length);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || size > 64 * 1024)
        return 0;
    const WORD id = static_cast<WORD>(data[1] | (data[2] << 8));
    const int length = static_cast<int>(size - 3);
    if (data[0] & 1)
        Deliver<HGGRDProfile2013>(id, data + 3, length);
    else
        Deliver<K7Profile2013>(id, data + 3, length);
    return 0;
}
