// Any bytes through the link codec into the firmware download's reply
// parser: nothing is read past a payload, and only a well-formed reply of the
// last request's type with status 0 (and, for a block, the number sent) is an
// acknowledgement; once acknowledged, the request stays acknowledged.
//
//   byte 0: raw or framed (fuzz/support/PortInput.h); byte 1: the last
//   request's type (mod 3); byte 2: blocks counted (mod 16); the rest: the
//   line.
#include "Tavrin/FWDownloadForTypeA/FWDownloadSerial.h"
#include "fuzz/support/ExactChunks.h"
#include "fuzz/support/PortInput.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

WORD Word(const BYTE* at) { return static_cast<WORD>(at[0] | (at[1] << 8)); }

bool Matches(const BYTE* p, int length, int type, int count)
{
    if (length < 3 || Word(p) != MSG_FW_REPLY || p[2] != type)
        return false;
    if (type == FW_TYPE_DATA)
        return length >= 7 && Word(p + 5) == 0 && Word(p + 3) == static_cast<WORD>(count);
    return length >= 5 && Word(p + 3) == 0;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int type = data[1] % 3;
    const int count = data[2] % 16;
    CFWReplyTracker tracker;
    tracker.RecordRequest(FW_TYPE_DATA);
    for (int n = 0; n < count; ++n) {
        tracker.ClearReply();
        const BYTE ack[] = { 0x0A, 0x20, 0x01, static_cast<BYTE>(n), 0x00, 0x00, 0x00 };
        if (!tracker.Accept(ack, sizeof ack))
            std::abort();
    }
    tracker.ClearReply();
    tracker.RecordRequest(type);
    if (type != FW_TYPE_DATA)
        tracker.ResetPacketCount();
    const int expected = type == FW_TYPE_DATA ? count : 0;

    static auto codec = std::make_unique<CAsync>(TRUE);
    codec->ResetRx();
    bool acknowledged = false;
    const auto line = velka::fuzz::PortBytes(*codec, data[0], data + 3, size - 3);
    const auto take = [&](int result) {
        if (result == CAsyncCore::kFrameGood) {
            int length = 0;
            const BYTE* frame = codec->GetRxFrame(&length);
            // Exactly the payload, so a read past it shows under ASan.
            auto payload = std::make_unique<BYTE[]>(static_cast<std::size_t>(length));
            std::copy(frame, frame + length, payload.get());
            const BOOL accepted = tracker.Accept(payload.get(), length);
            if (accepted && (acknowledged || !Matches(payload.get(), length, type, expected)))
                std::abort();
            acknowledged = acknowledged || accepted;
        }
        codec->ClearRx();
    };
    // The line in one block of exactly its bytes.
    velka::fuzz::PutInChunks(line, line.size(),
        [&](const BYTE* bytes, std::size_t count) { codec->PutBytes(bytes, static_cast<int>(count), take); });
    if ((tracker.IsAcknowledged() == TRUE) != acknowledged)
        std::abort();
    return 0;
}
