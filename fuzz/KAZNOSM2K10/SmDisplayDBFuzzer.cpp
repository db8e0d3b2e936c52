// Sequences of module messages through the SM display database, each in a
// heap buffer of exactly its length, with a listener.
//   byte 0: the profile (even KAZNORSM2013, odd KAZNORSM); then messages of
//   id (one byte: an index into the ids the database takes, or above them a
//   raw 0x3xxx id), length (one byte), data
#include "KAZNOSM2K10/Main/SM2K10Main.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

constexpr WORD kIds[] = { 0x2000, 0x2001, 0x2009, 0x3121, 0x3558, 0x358F, 0x35B8, 0x363D };

template <class Profile>
void Feed(const std::uint8_t* data, std::size_t size)
{
    static auto* main = new CSM2K10Main<Profile>(); // the listener, with no table
    CSM2K10DisplayDB<Profile>& db = main->DisplayDB();
    db.SetListener(main);
    std::size_t at = 0;
    while (at + 2 <= size) {
        const BYTE pick = data[at];
        const WORD id = pick < std::size(kIds) ? kIds[pick] : static_cast<WORD>(0x3000 | pick);
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        // Exactly the message's bytes (none is still a block of its own):
        // a read past them is seen.
        auto message = std::make_unique<BYTE[]>(length);
        if (length > 0)
            std::memcpy(message.get(), data + at + 2, length);
        db.OnMessage(id, message.get(), static_cast<int>(length));
        at += 2 + length;
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    if (data[0] % 2 == 0)
        Feed<KAZNORSM2013Profile>(data + 1, size - 1);
    else
        Feed<KAZNORSMProfile>(data + 1, size - 1);
    return 0;
}
