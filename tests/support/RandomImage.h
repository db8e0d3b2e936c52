// A firmware image of random bytes in the temporary folder, for the download
// benchmarks: the same seed gives the same image.
#pragma once

#include "platform/Types.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace velka::test {

// Writes `size` bytes to "<temp>/<stem>-<pid>.bin"; the bytes written.
inline std::vector<BYTE> WriteRandomImage(
    const std::string& stem, std::size_t size, unsigned seed, std::filesystem::path* path)
{
    *path = std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(getpid()) + ".bin");
    std::vector<BYTE> bytes(size);
    std::mt19937 random(seed);
    for (BYTE& b : bytes)
        b = static_cast<BYTE>(random());
    std::ofstream(*path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

}
