/*
 * Builds and checks byte-stuffed frames that end in the flag 0x7E. Encode escapes the data,
 * appends a 16-bit FCS and leaves the result in the transmit buffer for GetTxFrame. On the receive
 * side the buffer, its position and the running FCS belong together: EndOfFrame judges them,
 * GetRxFrame gives the payload without its check bytes, and ClearRx starts the next frame. Check
 * mode 1 means the 16-bit FCS, any other mode a 30-bit CRC in four bytes.
 */
#include "CECommonFiles/Async/Async.h"

#include "platform/Trace.h"

namespace {

constexpr const char* kTag = "ASYNC";

// The published CRC-16/X.25 table (reflected 0x1021, i.e. 0x8408).
constexpr std::array<WORD, 256> MakeFcsTable()
{
    std::array<WORD, 256> table {};
    for (unsigned i = 0; i < 256; ++i) {
        // For i = 0x80 seven shifts leave 1 and the eighth applies the polynomial, so entry 128 is
        // 0x8408.
        unsigned v = i;
        for (int bit = 0; bit < 8; ++bit)
            v = (v & 1) ? (v >> 1) ^ 0x8408 : v >> 1;
        table[i] = static_cast<WORD>(v);
    }
    return table;
}

constexpr DWORD kCrc30Poly = 0x2030B9C7;
constexpr DWORD kCrc30Mask = 0x3FFFFFFF;

// CRC-30/CDMA, most significant bit first.
constexpr std::array<DWORD, 256> MakeCrc30Table()
{
    std::array<DWORD, 256> table {};
    for (DWORD i = 0; i < 256; ++i) {
        // Puts the byte in the top eight of the 30 bits. For i = 1 the set bit reaches bit 29
        // after seven shifts, and the eighth leaves the polynomial itself.
        DWORD v = i << 22;
        for (int bit = 0; bit < 8; ++bit)
            v = (v & 0x20000000) ? ((v << 1) ^ kCrc30Poly) : (v << 1);
        table[i] = v & kCrc30Mask;
    }
    return table;
}

static_assert(MakeFcsTable()[1] == 0x1189);
static_assert(MakeCrc30Table()[1] == kCrc30Poly);

}

const std::array<WORD, 256> CAsyncCore::s_fcsTable = MakeFcsTable();
const std::array<DWORD, 256> CAsyncCore::s_crc30Table = MakeCrc30Table();

// Returns 1 when the caller must put 0x7D before `*out`: 0x7E goes out as 7D 5E, 0x7D as 7D 5D.
BYTE CAsyncCore::EscapeByte(BYTE* out, BYTE byte)
{
    if (byte == 0x7D || byte == 0x7E) {
        *out = byte ^ 0x20;
        return 1;
    }
    *out = byte;
    return 0;
}

WORD CAsyncCore::Fcs16(const BYTE* data, int count)
{
    WORD fcs = kFcsInit;
    for (int i = 0; i < count; ++i)
        fcs = FcsUpdate(fcs, data[i]);
    return fcs;
}

BOOL CAsyncCore::Encode(const BYTE* data, int length)
{
    // Cleared first, so after a failed Encode GetTxFrame reports length 0 and not the previous
    // frame.
    m_txLength = 0;
    // The original count is a signed 16-bit value: check before narrowing.
    if (length > 32767 || (length > 0 && data == nullptr)) {
        Trace("%s : Frame of %d bytes is too long to encode !\r\n", kTag, length);
        return FALSE;
    }
    if (length < 0)
        length = 0;

    int at = 0;
    auto put = [&](BYTE byte) -> bool {
        BYTE escaped;
        int need = EscapeByte(&escaped, byte) ? 2 : 1;
        // With a capacity of 10 an escaped pair fits up to `at` 7 and a plain byte up to 8. A pair
        // is written whole or not at all.
        if (at + need > m_capacity - 1) // keep one place for the flag
            return false;
        if (need == 2)
            m_txBuffer[at++] = 0x7D;
        m_txBuffer[at++] = escaped;
        return true;
    };

    WORD fcs = kFcsInit;
    for (int i = 0; i < length; ++i) {
        // Runs over the byte as given, before escaping, so the receiver must undo the escapes
        // before it checks.
        fcs = FcsUpdate(fcs, data[i]);
        if (!put(data[i])) {
            Trace("%s : Frame of %d bytes does not fit the transmit buffer !\r\n", kTag, length);
            return FALSE;
        }
    }
    // Sent complemented and low byte first, so that a receiver running over payload and FCS ends
    // at the constant kFcsGood. Both bytes go through `put`, as either could equal the flag.
    fcs ^= 0xFFFF;
    if (!put(static_cast<BYTE>(fcs & 0xFF)) || !put(static_cast<BYTE>(fcs >> 8))) {
        Trace("%s : Frame of %d bytes does not fit the transmit buffer !\r\n", kTag, length);
        return FALSE;
    }
    m_txBuffer[at++] = 0x7E;
    m_txLength = at;
    return TRUE;
}

const BYTE* CAsyncCore::GetTxFrame(int* length) const
{
    if (length)
        *length = m_txLength;
    return m_txBuffer;
}

const BYTE* CAsyncCore::GetRxFrame(int* length) const
{
    if (length) {
        // With 10 bytes received the payload is 8 in mode 1, otherwise 6.
        int check = m_checkMode == 1 ? 2 : 4;
        *length = m_rxPosition > check ? m_rxPosition - check : 0;
    }
    return m_rxBuffer;
}

// Position and register are reset together, because mode 1 relies on the register covering exactly
// the bytes in the buffer.
void CAsyncCore::ClearRx()
{
    m_rxPosition = 0;
    m_rxFcs = kFcsInit;
}

int CAsyncCore::Overflow()
{
    Trace("%s : Receive Buffer is full !\r\n", kTag);
    ClearRx();
    return kOverflow;
}

int CAsyncCore::EndOfFrame()
{
    // The position stays: the caller clears. A flag ends any escape, so a
    // corrupt "7D 7E" costs its own frame and not the next one too.
    m_escapePending = false;
    // With checking off every frame passes, even an empty one.
    if (!m_check)
        return kFrameGood;
    if (m_checkMode == 1) // the running register saves a second pass
        return (m_rxFcs == kFcsGood && m_rxPosition > 2) ? kFrameGood : kFrameBad;
    return CheckFrame(m_rxBuffer, m_rxPosition) > 0 ? kFrameGood : kFrameBad;
}

// Returns the payload length, so 0 stands for both a failed check and an empty payload.
int CAsyncCore::CheckFrame(const BYTE* data, int count) const
{
    if (data == nullptr || count < 0)
        return 0;
    if (m_checkMode == 1) {
        // A frame of only an FCS (or less) carries no payload: it fails.
        return (Fcs16(data, count) == kFcsGood && count > 2) ? count - 2 : 0;
    }
    if (count < 4) {
        Trace("%s : Never happen this message. If it happens, something would be error.\r\n", kTag);
        return 0;
    }
    // The original cut the bit count to 16 bits, leaving a long frame's tail
    // unchecked; such frames fail instead.
    long bits = static_cast<long>(count - 4) * 8;
    // The longest payload is 8191 bytes, or 65528 bits; 8192 would make 65536 and no longer fit
    // the WORD passed to Crc30.
    if (bits > 0xFFFF || count - 4 == 0)
        return 0;
    // The CRC lies high byte first in the last four bytes. Crc30 returns 30 bits, so a frame with
    // either of the top two bits set fails.
    DWORD expected = (static_cast<DWORD>(data[count - 4]) << 24) | (static_cast<DWORD>(data[count - 3]) << 16)
        | (static_cast<DWORD>(data[count - 2]) << 8) | data[count - 1];
    return Crc30(data, static_cast<WORD>(bits)) == expected ? count - 4 : 0;
}

DWORD CAsyncCore::Crc30(const BYTE* data, WORD bitCount)
{
    DWORD reg = kCrc30Mask;
    unsigned bits = bitCount;
    for (; bits >= 8; bits -= 8, ++data)
        reg = ((reg << 8) ^ s_crc30Table[(*data ^ (reg >> 22)) & 0xFF]) & kCrc30Mask;
    // Takes a remaining part of a byte from its high end. CheckFrame passes whole bytes and does
    // not get here.
    if (bits > 0) {
        BYTE last = *data;
        for (unsigned i = 0; i < bits; ++i) {
            DWORD bit = (last >> (7 - i)) & 1;
            // The constant is kCrc30Poly with bit 30 also set; the mask on the next line removes
            // that bit, so both give the same register.
            reg = ((bit ^ (reg >> 29)) & 1) ? ((reg << 1) ^ 0x6030B9C7) : (reg << 1);
            reg &= kCrc30Mask;
        }
    }
    return ~reg & kCrc30Mask;
}
