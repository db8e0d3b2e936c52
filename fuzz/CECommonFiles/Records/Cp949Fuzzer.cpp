// Code page 949 input straight from the head unit and the module: whatever
// the bytes, the converter reads only them and writes only what it was given.
#include "platform/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = platform::Cp949ToUtf16(bytes);
    if (text.size() > size)
        std::abort(); // every unit comes from at least one byte
    // A zero byte is never part of a pair, so each one comes out as itself
    // (a -1 length conversion then always ends with its terminator).
    if (std::count(bytes.begin(), bytes.end(), '\0') != std::count(text.begin(), text.end(), u'\0'))
        std::abort();

    if (size == 0 || size > 0x7FFFFFFF)
        return 0;
    const int length = static_cast<int>(size);
    const int needed = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    if (needed != static_cast<int>(text.size()))
        std::abort();

    constexpr char16_t kGuard = 0xA5A5;
    std::vector<char16_t> out(static_cast<std::size_t>(needed) + 1, kGuard);
    if (MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, out.data(), needed) != needed)
        std::abort();
    if (out[static_cast<std::size_t>(needed)] != kGuard || std::memcmp(out.data(), text.data(), text.size() * 2) != 0)
        std::abort();
    if (needed > 1) { // a length of 0 would be the size query
        std::vector<char16_t> small(static_cast<std::size_t>(needed), kGuard);
        if (MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, small.data(), needed - 1) != 0)
            std::abort();
        if (small.back() != kGuard)
            std::abort();
    }
    return 0;
}
