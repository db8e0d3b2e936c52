// The control socket's input: any bytes, cut into lines and parsed. Nothing
// may crash, a line reported never exceeds the limit, and a parsed command
// always stays on the screen.
#include "platform/window/ControlProtocol.h"
#include "platform/window/Display.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool ClimbsOut(const std::string& path)
{
    std::string wrapped = "/" + path + "/";
    return wrapped.find("/../") != std::string::npos;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platform::display;
    ControlLineReader reader;
    // Feed in two pieces, as a socket may deliver it.
    std::size_t split = size ? data[0] % (size + 1) : 0;
    reader.Feed(reinterpret_cast<const char*>(data), split);
    reader.Feed(reinterpret_cast<const char*>(data) + split, size - split);
    std::string line;
    for (;;) {
        auto result = reader.Next(&line);
        if (result != ControlLineReader::Result::Line)
            break;
        if (line.size() > kMaxControlLine)
            std::abort();
        ControlCommand command;
        std::string error;
        if (!ParseControlLine(line, &command, &error)) {
            if (error.empty())
                std::abort();
            continue;
        }
        if (command.x < 0 || command.x >= kWidth || command.y < 0 || command.y >= kHeight || command.hold_ms < 0
            || command.hold_ms > kMaxHoldMs || ClimbsOut(command.file))
            std::abort();
    }
    return 0;
}
