// Any bytes into the decoder: results stay 1-4, payloads handed on are at
// least one byte, and each good frame re-encodes and decodes to itself.
#include "CECommonFiles/Async/Async.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The chunk decoder takes the whole input first and its results are queued; the per-byte decoder
// then replays the same bytes and must give the same results in the same order.
template <typename Codec>
void run(const std::uint8_t* data, std::size_t size)
{
    // The codecs outlive the call, so both are cleared before use; a frame left half received by
    // the last input would otherwise run into this one.
    static auto rx = std::make_unique<Codec>(1);
    static auto bulk = std::make_unique<Codec>(1);
    // The chunk decoder gives the same results as the per-byte one.
    std::vector<int> bulk_results;
    bulk->ClearRx();
    bulk->PutBytes(data, static_cast<int>(size), [&](int r) {
        bulk_results.push_back(r);
        // Overflow is left uncleared here and in the per-byte loop below; clearing in only one of
        // them would make the two decoders drift apart.
        if (r != CAsyncCore::kOverflow)
            bulk->ClearRx();
    });
    std::size_t next_bulk = 0;
    static auto check_tx = std::make_unique<CAsync>(1);
    static auto check_rx = std::make_unique<CAsync>(1);
    rx->ClearRx();
    for (std::size_t i = 0; i < size; ++i) {
        int r = rx->PutByte(data[i]);
        if (r < 1 || r > 4)
            std::abort();
        // Stored bytes have no entry in the queue, so the index moves on only for other results.
        if (r != CAsyncCore::kByteStored && (next_bulk >= bulk_results.size() || bulk_results[next_bulk++] != r))
            std::abort();
        if (r == CAsyncCore::kFrameBad) {
            rx->ClearRx();
            continue;
        }
        if (r != CAsyncCore::kFrameGood)
            continue;
        int length = 0;
        const BYTE* payload = rx->GetRxFrame(&length);
        if (length < 1 || length >= Codec::kCapacity)
            std::abort();
        // Copied before ClearRx, so the later comparison does not depend on the receive buffer.
        std::vector<BYTE> copy(payload, payload + length);
        rx->ClearRx();
        if (!check_tx->Encode(copy.data(), length))
            continue; // too long for a 16384-byte transmit buffer once escaped
        int wire_length = 0;
        const BYTE* wire = check_tx->GetTxFrame(&wire_length);
        check_rx->ClearRx();
        int last = 0;
        for (int j = 0; j < wire_length; ++j)
            last = check_rx->PutByte(wire[j]);
        int again = 0;
        const BYTE* back = check_rx->GetRxFrame(&again);
        // Only the last byte's result is kept, so the frame must complete exactly there.
        if (last != CAsyncCore::kFrameGood || again != length || std::memcmp(back, copy.data(), copy.size()) != 0)
            std::abort();
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte only picks the codec: 7 gives 7 % 3 = 1, CAsync6144.
    switch (data[0] % 3) {
    case 0:
        run<CAsync4096>(data + 1, size - 1);
        break;
    case 1:
        run<CAsync6144>(data + 1, size - 1);
        break;
    default:
        run<CAsync>(data + 1, size - 1);
        break;
    }
    return 0;
}
