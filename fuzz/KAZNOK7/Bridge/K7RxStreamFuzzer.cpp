// Raw bytes from the module into the receive loop: unframing, dispatch, the
// decoders and the records, in chunks as reads would hand them over. The
// first byte picks the library and the chunk size.
#include "KAZNOK7/Main/K7Main.h"
#include "KAZNOK7/Main/K7Profile.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

template <class Profile>
void Feed(const BYTE* data, std::size_t size, std::size_t chunk)
{
    static auto* main = new CK7Main<Profile>(); // kept: the codec state is the link's
    main->DisplayDB.SetListener(main);
    main->SerialLink.SetReceiver(&main->DisplayDB);
    for (std::size_t at = 0; at < size; at += chunk) {
        const std::size_t count = std::min(chunk, size - at);
        main->SerialLink.PutReceived(data + at, static_cast<int>(count));
    }
    // Whatever came, the next frame starts clean.
    const BYTE flag = 0x7E;
    main->SerialLink.PutReceived(&flag, 1);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    const std::size_t chunk = 1 + (data[0] & 0x7F) * 16;
    if (data[0] & 0x80)
        Feed<HGGRDProfile2013>(data + 1, size - 1, chunk);
    else
        Feed<K7Profile2013>(data + 1, size - 1, chunk);
    return 0;
}
