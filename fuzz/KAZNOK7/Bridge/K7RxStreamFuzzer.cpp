// Bytes from the module into the receive loop: unframing, dispatch, the
// decoders and the records, in chunks as reads would hand them over.
//   byte 0: raw or framed (fuzz/support/PortInput.h); byte 1: the library
//   (top bit) and the chunk size; then the port bytes
#include "KAZNOK7/Main/K7Main.h"
#include "KAZNOK7/Main/K7Profile.h"
#include "fuzz/support/ExactChunks.h"
#include "fuzz/support/PortInput.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

template <class Profile>
void Feed(BYTE mode, const BYTE* data, std::size_t size, std::size_t chunk)
{
    static auto* main = new CK7Main<Profile>(); // kept: the codec state is the link's
    main->DisplayDB.SetListener(main);
    main->SerialLink.SetReceiver(&main->DisplayDB);
    const auto port = velka::fuzz::PortBytes(main->SerialLink, mode, data, size);
    velka::fuzz::PutInChunks(port, chunk,
        [&](const BYTE* bytes, std::size_t count) { main->SerialLink.PutReceived(bytes, static_cast<int>(count)); });
    // Whatever came, the next frame starts clean.
    const BYTE flag = 0x7E;
    main->SerialLink.PutReceived(&flag, 1);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 1 << 20)
        return 0;
    const std::size_t chunk = 1 + (data[1] & 0x7F) * 16;
    if (data[1] & 0x80)
        Feed<HGGRDProfile2013>(data[0], data + 2, size - 2, chunk);
    else
        Feed<K7Profile2013>(data[0], data + 2, size - 2, chunk);
    return 0;
}
