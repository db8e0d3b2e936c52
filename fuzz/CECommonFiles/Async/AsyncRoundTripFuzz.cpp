// Any payload that fits encodes to a frame that decodes to exactly it, and
// the frame has no bare 7E before its end.
#include "CECommonFiles/Async/Async.h"

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static auto tx = std::make_unique<CAsync4096>(1);
    static auto rx = std::make_unique<CAsync4096>(1);
    if (!tx->Encode(data, static_cast<int>(size))) {
        int length = -1;
        tx->GetTxFrame(&length);
        if (length != 0 || 2 * size + 5 <= CAsync4096::kCapacity)
            std::abort(); // refused although it fits, or left a frame behind
        return 0;
    }
    int wire_length = 0;
    const BYTE* wire = tx->GetTxFrame(&wire_length);
    if (wire_length < static_cast<int>(size) + 3 || wire_length > static_cast<int>(2 * size + 5))
        std::abort();
    rx->ClearRx();
    for (int i = 0; i < wire_length; ++i) {
        int r = rx->PutByte(wire[i]);
        bool last = i == wire_length - 1;
        if ((wire[i] == 0x7E) != last)
            std::abort();
        if (last && r != (size == 0 ? CAsyncCore::kFrameBad : CAsyncCore::kFrameGood))
            std::abort();
    }
    if (size > 0) {
        int length = 0;
        const BYTE* back = rx->GetRxFrame(&length);
        if (length != static_cast<int>(size) || std::memcmp(back, data, size) != 0)
            std::abort();
    }
    return 0;
}
