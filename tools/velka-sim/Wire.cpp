/*
 * Builds the byte sequences the simulator puts on the line, plus the hex text used to show them. A
 * payload from MakeMessage goes to BuildFrame, which picks an encoder by fault. Good and truncated
 * frames come from the codec, while corrupt ones are assembled by hand because their check must be
 * wrong.
 */
#include "tools/velka-sim/Wire.h"

#include "CECommonFiles/Async/Async.h"

#include <cstring>
#include <memory>

namespace velka::sim {

namespace {

constexpr BYTE kFlag = 0x7E;
constexpr BYTE kEscape = 0x7D;

void PutEscaped(Bytes& out, BYTE byte)
{
    BYTE escaped = 0;
    if (CAsyncCore::EscapeByte(&escaped, byte))
        out.push_back(kEscape);
    out.push_back(escaped);
}

Bytes EncodeGood(const Bytes& payload)
{
    // One codec per thread: it is 32 KB and the simulator encodes often.
    thread_local auto codec = std::make_unique<CAsync>(TRUE);
    Bytes out;
    if (!codec->Encode(payload.data(), static_cast<int>(payload.size())))
        return out;
    int length = 0;
    const BYTE* frame = codec->GetTxFrame(&length);
    out.assign(frame, frame + length);
    // The frame is copied out first; the codec is reused by the next call on this thread.
    codec->ClearTx();
    return out;
}

Bytes EncodeCorrupt(const Bytes& payload)
{
    Bytes out;
    // Worst case: each payload byte and both FCS bytes are escaped to two, plus the closing flag.
    out.reserve(payload.size() * 2 + 5);
    for (BYTE byte : payload)
        PutEscaped(out, byte);
    const WORD fcs = static_cast<WORD>(CAsyncCore::Fcs16(payload.data(), static_cast<int>(payload.size())) ^ 0xFFFF);
    // The bit is flipped before escaping, so a low byte of 7F that becomes 7E still goes out
    // escaped and cannot end the frame early.
    const WORD bad = fcs ^ 0x0001;
    PutEscaped(out, static_cast<BYTE>(bad & 0xFF));
    PutEscaped(out, static_cast<BYTE>(bad >> 8));
    out.push_back(kFlag);
    return out;
}

}

Bytes BuildFrame(const Bytes& payload, FrameFault fault, int truncateAt)
{
    switch (fault) {
    case FrameFault::None:
        return EncodeGood(payload);
    case FrameFault::Corrupt:
        return EncodeCorrupt(payload);
    case FrameFault::Truncate: {
        Bytes frame = EncodeGood(payload);
        // A negative or too large count leaves the frame whole, and its own flag is then not
        // doubled. The default count of 0 leaves a lone 7E.
        if (truncateAt >= 0 && static_cast<std::size_t>(truncateAt) < frame.size())
            frame.resize(static_cast<std::size_t>(truncateAt));
        if (frame.empty() || frame.back() != kFlag)
            frame.push_back(kFlag);
        return frame;
    }
    }
    return {};
}

Bytes MakeMessage(WORD id, const BYTE* data, std::size_t length)
{
    Bytes out(2 + length);
    out[0] = static_cast<BYTE>(id & 0xFF);
    out[1] = static_cast<BYTE>(id >> 8);
    // With no data the pointer is not touched, so it may be null.
    if (length > 0)
        std::memcpy(out.data() + 2, data, length);
    return out;
}

std::string HexBytes(const BYTE* data, std::size_t length)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (length == 0)
        return {};
    std::string out;
    out.reserve(length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        if (i > 0)
            out += ' ';
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0xF];
    }
    return out;
}

std::string HexId(WORD id)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    // Fills from the last digit back, which keeps leading zeros: 0x0121 gives "0121".
    for (int i = 3; i >= 0; --i, id >>= 4)
        text[static_cast<std::size_t>(i)] = kDigits[id & 0xF];
    return text;
}

}
