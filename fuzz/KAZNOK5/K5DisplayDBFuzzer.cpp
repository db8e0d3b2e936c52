// A sequence of messages into the main object of any K5 library, each in a
// heap block of exactly its size, so a read past a message is caught; the
// decoded records go on to the recogniser of the library's layout and to
// the host's entries.
//   byte 0: library; then per message: id (2), length (2), the bytes
#include "fuzz/KAZNOK5/K5MainFuzz.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

template <class Profile>
void Run(const std::uint8_t* data, std::size_t size)
{
    auto& main = velka::fuzz::K5Main<Profile>();
    std::size_t at = 0;
    while (at + 4 <= size) {
        const WORD id = static_cast<WORD>(data[at] | (data[at + 1] << 8));
        std::size_t length = data[at + 2] | (data[at + 3] << 8);
        at += 4;
        length = std::min(length, size - at);
        const auto copy = std::make_unique<BYTE[]>(length);
        std::copy_n(data + at, length, copy.get());
        main.OnMessage(id, length ? copy.get() : nullptr, static_cast<int>(length));
        at += length;
    }
}

using RunFn = void (*)(const std::uint8_t*, std::size_t);
#define VELKA_K5_RUN(Profile) &Run<Profile>,
constexpr RunFn kRuns[] = { VELKA_K5_PROFILES(VELKA_K5_RUN) };

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    kRuns[data[0] % std::size(kRuns)](data + 1, size - 1);
    return 0;
}
