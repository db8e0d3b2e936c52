// Bytes handed over in chunks, as reads would, each in a heap block that ends
// where the chunk ends: a read past a chunk is seen, where the next chunk,
// the rest of the input or a vector's spare room would hide it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace velka::fuzz {

// `put(const std::uint8_t*, std::size_t)` for each chunk of at most `chunk` bytes.
template <class Put>
void PutInChunks(std::span<const std::uint8_t> bytes, std::size_t chunk, Put&& put)
{
    if (bytes.empty() || chunk == 0)
        return;
    chunk = std::min(chunk, bytes.size());
    const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(chunk);
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        const std::size_t count = std::min(chunk, bytes.size() - at);
        std::uint8_t* start = block.get() + (chunk - count);
        std::memcpy(start, bytes.data() + at, count);
        put(static_cast<const std::uint8_t*>(start), count);
    }
}

}
