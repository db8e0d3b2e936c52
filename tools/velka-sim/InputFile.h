// The simulator's input files (scenarios, candump logs, screen pictures):
// regular files only, read up to a bound, so a folder, a FIFO or a device
// named by mistake is refused with a reason instead of hanging or aborting.
#pragma once

#include <cstddef>
#include <string>

namespace velka::sim {

inline constexpr std::size_t kMaxInputFile = 64u << 20; // a long drive's candump log fits

// False with the reason in `why` ("a folder", "a character device",
// "missing", "larger than 4096 bytes", the system's text).
bool ReadInputFile(const std::string& path, std::size_t limit, std::string& text, std::string& why);

}
