// One display message through ParseDisplayMessage alone, in a heap buffer of
// exactly its size (a read past its end is caught).
//   byte 0: the profile (even KAZNORSM2013, odd KAZNORSM); then the message
#include "KAZNOSM2K10/Main/SM2K10DisplayDB.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

template <class Profile>
void Parse(const std::uint8_t* data, std::size_t size)
{
    static auto* db = new CSM2K10DisplayDB<Profile>(); // kept: the records persist
    auto message = std::make_unique<BYTE[]>(size);
    if (size > 0)
        std::memcpy(message.get(), data, size);
    db->ParseDisplayMessage(message.get(), static_cast<int>(size));
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    if (data[0] % 2 == 0)
        Parse<KAZNORSM2013Profile>(data + 1, size - 1);
    else
        Parse<KAZNORSMProfile>(data + 1, size - 1);
    return 0;
}
