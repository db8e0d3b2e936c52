// Port bytes through the SM link's 4096-byte codec, its unframing and the
// display database, in chunks as reads would hand them over.
//   byte 0: raw or framed (fuzz/support/PortInput.h); byte 1: the profile
//   (even KAZNORSM2013, odd KAZNORSM); byte 2: chunk size - 1; then the
//   port bytes
#include "KAZNOSM2K10/Main/SM2K10Main.h"
#include "fuzz/support/ExactChunks.h"
#include "fuzz/support/PortInput.h"

#include <algorithm>
#include <cstdint>

namespace {

template <class Profile>
void Feed(std::uint8_t mode, const std::uint8_t* data, std::size_t size, std::size_t chunk)
{
    static auto* main = new CSM2K10Main<Profile>(); // kept: the codec state is the link's
    main->SerialLink.SetReceiver(&main->DisplayDB());
    main->DisplayDB().SetListener(main);
    const auto port = velka::fuzz::PortBytes(main->SerialLink, mode, data, size);
    velka::fuzz::PutInChunks(port, chunk,
        [&](const BYTE* bytes, std::size_t count) { main->SerialLink.PutReceived(bytes, static_cast<int>(count)); });
    main->SerialLink.ResetRx();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || size > 64 * 1024)
        return 0;
    const std::size_t chunk = std::size_t { data[2] } + 1;
    if (data[1] % 2 == 0)
        Feed<KAZNORSM2013Profile>(data[0], data + 3, size - 3, chunk);
    else
        Feed<KAZNORSMProfile>(data[0], data + 3, size - 3, chunk);
    return 0;
}
