// Port bytes through the SM link's 4096-byte codec, its unframing and the
// display database, in chunks as reads would hand them over.
//   byte 0: the profile (even KAZNORSM2013, odd KAZNORSM); byte 1: chunk
//   size - 1; then the port bytes
#include "KAZNOSM2K10/Main/SM2K10Main.h"

#include <algorithm>
#include <cstdint>

namespace {

template <class Profile>
void Feed(const std::uint8_t* data, std::size_t size, std::size_t chunk)
{
    static auto* main = new CSM2K10Main<Profile>(); // kept: the codec state is the link's
    main->SerialLink.SetReceiver(&main->DisplayDB());
    main->DisplayDB().SetListener(main);
    for (std::size_t at = 0; at < size; at += chunk)
        main->SerialLink.PutReceived(data + at, static_cast<int>(std::min(chunk, size - at)));
    main->SerialLink.ResetRx();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 64 * 1024)
        return 0;
    const std::size_t chunk = std::size_t { data[1] } + 1;
    if (data[0] % 2 == 0)
        Feed<KAZNORSM2013Profile>(data + 2, size - 2, chunk);
    else
        Feed<KAZNORSMProfile>(data + 2, size - 2, chunk);
    return 0;
}
