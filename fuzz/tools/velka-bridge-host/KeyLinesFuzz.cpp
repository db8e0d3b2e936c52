// Standard input as velka-bridge-host reads it, a line at a time: each line
// is a key, nothing (blank or a comment) or refused with a reason.
#include "tools/velka-bridge-host/KeyReader.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        std::optional<velka::bridgehost::KeyPress> key;
        std::string error;
        const bool parsed = velka::bridgehost::ParseKeyLine(line, key, error);
        if (parsed != error.empty() || (!parsed && key))
            std::abort();
        if (key && (key->key < 0 || key->state < 0))
            std::abort(); // numbers are unsigned and bounded
    }
    return 0;
}
