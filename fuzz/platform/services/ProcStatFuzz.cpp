// /proc/<pid>/stat lines with any command name: the start time is field 22
// counted from the last ')', or nothing.
#include "platform/process/Process.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view line(reinterpret_cast<const char*>(data), size);
    auto ticks = platform::ParseStatStartTicks(line);
    if (ticks && line.rfind(')') == std::string_view::npos)
        std::abort(); // a result needs the end of the command name
    return 0;
}
