// The download receiver's acknowledgement over any read chunks: the event is
// set exactly when a chunk begins with 'U', and several sets before a wait
// count once. The first byte picks the chunk size; the next 64 bytes are
// read (each chunk costs two waits and a set, which are system calls: a
// longer input adds time, not cases; 256 bytes gave under 1,000 runs a
// second).
#include "VelkaGUI/FWDownload/Downloader/FWDownloadReceiver.h"
#include "fuzz/support/ExactChunks.h"
#include "platform/Sync.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Its transmitter has nothing to report to and ends at once; the event stays.
class Receiver final : public CFWDownloadReceiver {
public:
    Receiver()
        : CFWDownloadReceiver(nullptr, 4, 115200, u"\\no-image.bin")
    {
        if (!OnOpen() || GetAckEvent() == nullptr)
            std::abort();
    }
};

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Receiver receiver;
    if (size < 1)
        return 0;
    size = std::min<std::size_t>(size, 1 + 64);
    const std::size_t chunk = static_cast<std::size_t>(data[0] % 16) + 1;
    const HANDLE ack = receiver.GetAckEvent();
    velka::fuzz::PutInChunks({ data + 1, size - 1 }, chunk, [&](const std::uint8_t* bytes, std::size_t count) {
        receiver.OnReceive(bytes, static_cast<DWORD>(count));
        const bool acknowledged = WaitForSingleObject(ack, 0) == WAIT_OBJECT_0;
        if (acknowledged != (bytes[0] == 'U') || WaitForSingleObject(ack, 0) != WAIT_TIMEOUT)
            std::abort();
    });
    return 0;
}
