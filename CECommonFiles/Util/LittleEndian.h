// Numbers on the module's wire and in its files: low byte first.
//
//   bytes  34 12 78 56      ReadLittleEndian<WORD>(p)      -> 0x1234
//                           ReadLittleEndian<DWORD>(p)     -> 0x56781234
//
// The plain form trusts the caller to have checked the length (a decoder
// behind a route's minimum). The checked form is for a payload that may be
// short: it gives nothing rather than read past the end.
#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

template <class T>
requires std::is_unsigned_v<T>
constexpr T ReadLittleEndian(const BYTE* data)
{
    T value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        value = static_cast<T>((static_cast<std::uint64_t>(value) << 8) | data[i]);
    return value;
}

template <class T>
requires std::is_unsigned_v<T>
constexpr std::optional<T> ReadLittleEndian(std::span<const BYTE> bytes, std::size_t at)
{
    if (at > bytes.size() || bytes.size() - at < sizeof(T))
        return std::nullopt;
    return ReadLittleEndian<T>(bytes.data() + at);
}
