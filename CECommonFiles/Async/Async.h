// Link frame codec: HDLC-like byte stuffing with a CRC-16/X.25 FCS.
//
//   payload bytes ... | FCS low | FCS high | 7E
//
// 7D and 7E inside the payload or the FCS go out as 7D, byte ^ 0x20. No flag
// opens a frame: the decoder starts inside one, and everything after the last
// 7E belongs to the next. A good frame runs the FCS register to 0xF0B8.
//
// The capacity (both buffers) is fixed per build: 16384 in the main program
// and the K7 family, 6144 in the K5 family, 4096 in the SM family and the
// stand-alone program. The codec never allocates.
#pragma once

#include "platform/Types.h"

#include <array>

class CAsyncCore {
public:
    // PutByte results.
    enum : int {
        kFrameGood = 1, // a 7E ended a frame that passed its check (or the check is off)
        kOverflow = 2, // the receive buffer filled up and was emptied
        kByteStored = 3, // byte consumed, frame not complete
        kFrameBad = 4, // a 7E ended a frame that failed its check
    };

    static constexpr WORD kFcsInit = 0xFFFF;
    static constexpr WORD kFcsGood = 0xF0B8;

    virtual ~CAsyncCore() = default;

    void SetCheck(BYTE check) { m_check = check; }
    static BYTE EscapeByte(BYTE* out, BYTE byte);

    // Builds one frame into the transmit buffer. A frame that would not fit
    // (or a length that the 16-bit count can't carry) leaves the transmit
    // buffer empty, is traced and gives FALSE.
    BOOL Encode(const BYTE* data, int length);
    const BYTE* GetTxFrame(int* length) const;
    void ClearTx() { m_txLength = 0; }

    int PutByte(BYTE byte);
    // The same as PutByte over a chunk, with the decoder state held in
    // registers: onEvent(result) runs for every result other than 3, with the
    // frame in the receive buffer, and may call GetRxFrame and ClearRx.
    template <typename OnEvent>
    void PutBytes(const BYTE* data, int count, OnEvent&& onEvent);
    const BYTE* GetRxFrame(int* length) const;
    void ClearRx();
    // ClearRx and forget a pending escape: a fresh start of the byte stream.
    void ResetRx()
    {
        ClearRx();
        m_escapePending = false;
    }

    // Payload length when the count bytes pass the check, else 0.
    int CheckFrame(const BYTE* data, int count) const;

    static WORD FcsUpdate(WORD fcs, BYTE byte)
    {
        return static_cast<WORD>((fcs >> 8) ^ s_fcsTable[(fcs ^ byte) & 0xFF]);
    }
    static WORD Fcs16(const BYTE* data, int count);
    // CRC-30/CDMA of the first bitCount bits.
    static DWORD Crc30(const BYTE* data, WORD bitCount);

    int GetCapacity() const { return m_capacity; }
    // The 30-bit check mode exists for completeness; every link uses mode 1.
    void SetCheckMode(int mode) { m_checkMode = mode; }

    static const std::array<WORD, 256> s_fcsTable;
    static const std::array<DWORD, 256> s_crc30Table;

protected:
    CAsyncCore(BYTE check, BYTE* rxBuffer, BYTE* txBuffer, int capacity)
        : m_check(check)
        , m_rxBuffer(rxBuffer)
        , m_txBuffer(txBuffer)
        , m_capacity(capacity)
    {
    }

private:
    int EndOfFrame();
    int Overflow();

    BYTE m_keep7F { 1 };
    BYTE m_check { 1 };
    bool m_escapePending { false };
    BYTE* m_rxBuffer;
    int m_rxPosition { 0 };
    // FCS register over the stored bytes, so the check at the flag is O(1).
    WORD m_rxFcs { kFcsInit };
    BYTE* m_txBuffer;
    int m_txLength { 0 };
    int m_checkMode { 1 };
    int m_capacity;
};

inline int CAsyncCore::PutByte(BYTE byte)
{
    switch (byte) {
    case 0x7D:
        m_escapePending = true;
        return kByteStored; // the position did not move, so no overflow here
    case 0x7E:
        return EndOfFrame();
    case 0x7F:
        if (!m_keep7F)
            return kByteStored;
        [[fallthrough]];
    default:
        if (m_escapePending) {
            byte ^= 0x20;
            m_escapePending = false;
        }
        m_rxBuffer[m_rxPosition++] = byte;
        m_rxFcs = FcsUpdate(m_rxFcs, byte);
        if (m_rxPosition < m_capacity)
            return kByteStored;
        return Overflow();
    }
}

template <typename OnEvent>
void CAsyncCore::PutBytes(const BYTE* data, int count, OnEvent&& onEvent)
{
    // Stores into the byte buffer may alias any member, so the hot state
    // lives in locals and is written back around each event.
    int position = m_rxPosition;
    WORD fcs = m_rxFcs;
    bool escape = m_escapePending;
    BYTE* const buffer = m_rxBuffer;
    const bool keep7F = m_keep7F != 0;
    const int capacity = m_capacity;
    auto sync_out = [&] {
        m_rxPosition = position;
        m_rxFcs = fcs;
        m_escapePending = escape;
    };
    auto sync_in = [&] {
        position = m_rxPosition;
        fcs = m_rxFcs;
        escape = m_escapePending;
    };
    for (int i = 0; i < count; ++i) {
        BYTE byte = data[i];
        if (byte == 0x7D) {
            escape = true;
            continue;
        }
        if (byte == 0x7E) {
            sync_out();
            onEvent(EndOfFrame());
            sync_in();
            continue;
        }
        if (byte == 0x7F && !keep7F)
            continue;
        if (escape) {
            byte ^= 0x20;
            escape = false;
        }
        buffer[position++] = byte;
        fcs = FcsUpdate(fcs, byte);
        if (position >= capacity) {
            sync_out();
            onEvent(Overflow());
            sync_in();
        }
    }
    sync_out();
}

// The buffers sit in a base of their own so they exist before the codec
// core is handed their addresses.
template <int Capacity>
struct CAsyncStorage {
    std::array<BYTE, Capacity> m_rx;
    std::array<BYTE, Capacity> m_tx;
};

template <int Capacity>
class CAsyncT : private CAsyncStorage<Capacity>, public CAsyncCore {
public:
    static constexpr int kCapacity = Capacity;
    explicit CAsyncT(BYTE check)
        : CAsyncCore(check, this->m_rx.data(), this->m_tx.data(), Capacity)
    {
    }
};

using CAsync = CAsyncT<16384>;
using CAsync6144 = CAsyncT<6144>;
using CAsync4096 = CAsyncT<4096>;
