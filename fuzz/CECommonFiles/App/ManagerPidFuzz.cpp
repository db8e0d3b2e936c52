// The manager file's first line from any bytes, read with Tavrin's and
// VelkaGUI's line limits: the id it yields is 0 or a process id above 1,
// within the limit, never our own, and read only from decimal digits of a
// first line no longer than the limit.
#include "CECommonFiles/App/ManagerProcess.h"
#include "platform/Sync.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const DWORD own = GetCurrentProcessId();
    const DWORD limit = platform::ProcessIdLimit();
    // The limit and our own id as the input may pick them too.
    const DWORD pickedLimit = size > 0 ? 2 + data[0] * 16411u : limit;
    for (const std::size_t lineMax : { std::size_t { 31 }, std::size_t { 15 } }) {
        for (const DWORD pidMax : { limit, pickedLimit }) {
            const DWORD pid = ManagerPidFromText(text, lineMax, own, pidMax);
            if (pid == 0)
                continue;
            if (pid <= 1 || pid > pidMax || pid == own)
                std::abort();
            std::string_view line = text.substr(0, std::min(text.find('\n'), text.find('\0')));
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (line.size() > lineMax || line.find_first_of("0123456789") == std::string_view::npos)
                std::abort();
        }
    }
    return 0;
}
