// candump logs come from other tools and other people: any text gives frames
// with standard ids and 8 data bytes, or warnings that name their line.
#include "tools/velka-sim/Candump.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velka::sim;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CandumpLog log = ParseCandump(text, "fuzz.log");
    for (const CandumpFrame& frame : log.frames) {
        if (frame.id > kMaxStandardId || frame.length > kCanDataBytes)
            std::abort();
        for (std::size_t i = frame.length; i < frame.data.size(); ++i) {
            if (frame.data[i] != 0)
                std::abort(); // padding
        }
    }
    for (const std::string& warning : log.warnings) {
        if (warning.rfind("fuzz.log:", 0) != 0)
            std::abort();
    }
    return 0;
}
