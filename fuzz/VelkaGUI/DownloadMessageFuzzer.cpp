// The service dialog's reading of any queue entry (up to 288 bytes, any
// length told): a status text never reads past the entry.
#include "VelkaGUI/FWDownload/DownloadMessage.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > DownloadMessage::kSize + 4)
        return 0;
    // The told length from the first byte; the entry exactly as long as what came.
    const DWORD told = static_cast<DWORD>(data[0]) * 2;
    const std::vector<BYTE> entry(data + 1, data + size);
    const DWORD length = std::min<DWORD>(told, static_cast<DWORD>(entry.size()));
    const DecodedDownloadMessage decoded = DecodeDownloadMessage(entry.data(), length);
    if (decoded.text.size() > static_cast<std::size_t>(DownloadMessage::kTextUnits))
        std::abort();
    if (!decoded.text.empty() && decoded.kind != kDownloadStatus)
        std::abort();
    return 0;
}
