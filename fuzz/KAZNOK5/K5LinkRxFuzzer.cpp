// Port bytes through a K5 library's codec, Receive's unframing and the
// decoder, in chunks as reads would hand them over.
//   byte 0: library; byte 1: chunk size - 1; then the port bytes
#include "KAZNOK5/Main/LCTDisplayDB.h"
#include "KAZNOK5/Main/LCTSerial.h"

#include <algorithm>
#include <cstdint>

namespace {

template <class Profile>
void Feed(const std::uint8_t* data, std::size_t size, std::size_t chunk)
{
    static auto* link = new CLCTSerial<Profile>(); // kept: the codec state is the link's
    static auto* db = new CLCTDisplayDB<Profile>();
    link->SetReceiver(db);
    for (std::size_t at = 0; at < size; at += chunk)
        link->PutReceived(data + at, static_cast<int>(std::min(chunk, size - at)));
    link->ResetRx();
}

using FeedFn = void (*)(const std::uint8_t*, std::size_t, std::size_t);
#define VELKA_K5_FEED(Profile) &Feed<Profile>,
constexpr FeedFn kFeeds[] = { VELKA_K5_PROFILES(VELKA_K5_FEED) };

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 64 * 1024)
        return 0;
    kFeeds[data[0] % std::size(kFeeds)](data + 2, size - 2, std::size_t { data[1] } + 1);
    return 0;
}
