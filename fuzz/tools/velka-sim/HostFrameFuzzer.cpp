// Host frames as velka-sim reads them, after the link's unframing: each
// profile's meaning of the message, its replies, and the firmware receiver
// for the download's requests. Every reply is a message with an id, and
// what the receiver keeps never passes the size announced.
//   byte 0: the profile; then per frame: length (1), the payload (id, data)
#include "tools/velka-sim/Firmware.h"
#include "tools/velka-sim/Profile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velka::sim;
    if (size < 1)
        return 0;
    const auto profiles = Profiles();
    const Profile& profile = *profiles[data[0] % profiles.size()];
    static const ModuleIdentity identity;
    FirmwareReceiver firmware;
    for (std::size_t at = 1; at < size;) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        const BYTE* payload = data + at + 1;
        at += 1 + length;
        if (length < 2)
            continue; // shorter than the message id: a bad frame
        const WORD id = static_cast<WORD>(payload[0] | (payload[1] << 8));
        const Bytes message(payload + 2, payload + length);
        const HostMeaning meaning = profile.Interpret(id, message);
        if (meaning.role == HostRole::FirmwareRequest) {
            const DownloadAction action = firmware.OnRequest(message.data(), message.size());
            if (action.reply && action.message.size() < 2)
                std::abort();
            if (firmware.Received().size() > FirmwareReceiver::kMaxImageSize)
                std::abort();
        }
        for (const Bytes& reply : profile.Replies(id, message, identity)) {
            if (reply.size() < 2)
                std::abort();
        }
    }
    return 0;
}
