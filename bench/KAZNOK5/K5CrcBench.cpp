// k5_crc32: BufferCrc32 over the recognisers' region sizes (61 and 116 bytes)
// and 64 KiB; compare with k5_crc32_plain, a byte-table loop written here
// (goal: a ratio of 0.9 or more).
#include "CECommonFiles/CRC/Crc32Static.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

// Fixed bytes, so every run hashes the same data. Byte 2 is 2 * 131 + 7 = 269, stored as 13; as
// 131 is odd, each block of 256 holds every value once.
std::vector<BYTE> Region(std::size_t size)
{
    std::vector<BYTE> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<BYTE>(i * 131 + 7);
    return bytes;
}

// Entry 128 shows the loop: seven shifts bring it to 1, and the eighth drops that bit and leaves
// 0xEDB88320. The table is filled before main runs, outside the timing.
const std::array<DWORD, 256> kPlainTable = [] {
    std::array<DWORD, 256> table {};
    for (DWORD i = 0; i < 256; ++i) {
        DWORD value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value >> 1) ^ ((value & 1) ? 0xEDB88320u : 0);
        table[i] = value;
    }
    return table;
}();

void BM_K5Crc32(benchmark::State& state)
{
    const auto bytes = Region(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CCrc32Static::BufferCrc32(bytes.data(), static_cast<int>(bytes.size())));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_K5Crc32)->Name("k5_crc32")->Arg(61)->Arg(116)->Arg(65536);

void BM_K5Crc32Plain(benchmark::State& state)
{
    const auto bytes = Region(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // The usual closing inversion is left out, as only the time of the loop is used.
        DWORD crc = 0xFFFFFFFFu;
        for (BYTE b : bytes)
            crc = (crc >> 8) ^ kPlainTable[(crc ^ b) & 0xFF];
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
// The sizes must match those of k5_crc32, or the ratio has no counterpart.
BENCHMARK(BM_K5Crc32Plain)->Name("k5_crc32_plain")->Arg(61)->Arg(116)->Arg(65536);

}
