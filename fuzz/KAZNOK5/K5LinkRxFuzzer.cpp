// Port bytes through a K5 library's codec, Receive's unframing, the decoder,
// the recogniser of its layout and the host's entries, in chunks as reads
// would hand them over.
//   byte 0: raw or framed (fuzz/support/PortInput.h); byte 1: library;
//   byte 2: chunk size - 1; then the port bytes
#include "fuzz/KAZNOK5/K5MainFuzz.h"
#include "fuzz/support/ExactChunks.h"
#include "fuzz/support/PortInput.h"

#include <algorithm>
#include <cstdint>

namespace {

template <class Profile>
void Feed(std::uint8_t mode, const std::uint8_t* data, std::size_t size, std::size_t chunk)
{
    auto& link = velka::fuzz::K5Main<Profile>().SerialLink;
    const auto port = velka::fuzz::PortBytes(link, mode, data, size);
    velka::fuzz::PutInChunks(
        port, chunk, [&](const BYTE* bytes, std::size_t count) { link.PutReceived(bytes, static_cast<int>(count)); });
    link.ResetRx();
}

using FeedFn = void (*)(std::uint8_t, const std::uint8_t*, std::size_t, std::size_t);
#define VELKA_K5_FEED(Profile) &Feed<Profile>,
constexpr FeedFn kFeeds[] = { VELKA_K5_PROFILES(VELKA_K5_FEED) };

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || size > 64 * 1024)
        return 0;
    kFeeds[data[1] % std::size(kFeeds)](data[0], data + 3, size - 3, std::size_t { data[2] } + 1);
    return 0;
}
