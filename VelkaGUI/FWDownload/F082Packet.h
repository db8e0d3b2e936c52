// The module's 0xF082 firmware download on the wire.
//
//   enter   framed link message 82 F0 00 00 (on the wire 82 F0 00 00 F2 64 7E)
//   header  02 | size u32 | 03 | CRC u16                    8 bytes
//   data    02 | n u16 (1-256) | n image bytes | 03 | CRC  n + 6 bytes
//   end     02 | 01 | image CRC u16 | 03 | CRC              7 bytes
//   ack     a read chunk that begins with 'U'
//
// Everything after the enter message goes out raw (no escaping, no flag),
// little-endian, each packet in two writes: the body up to its 03, then the
// CRC-16/KERMIT of that body. An end packet and a 1-byte data packet are
// byte-identical when the image CRC's low byte is 0; only the count of data
// bytes announced tells the module which one came.
#pragma once

#include "platform/Types.h"

#include <array>

inline constexpr WORD MSG_FW_ENTER_DOWNLOAD = 0xF082;
inline constexpr BYTE kF082Start = 0x02;
inline constexpr BYTE kF082Stop = 0x03;
inline constexpr BYTE kF082Ack = 'U';
inline constexpr BYTE kF082EndMark = 0x01;
inline constexpr int kF082MaxBlock = 256;
inline constexpr int kF082CrcLength = 2;
inline constexpr int kF082HeaderLength = 8;
inline constexpr int kF082EndLength = 7;
inline constexpr int kF082DataOverhead = 6;
inline constexpr int kF082LongestPacket = kF082MaxBlock + kF082DataOverhead;

class CF082Packet {
public:
    static CF082Packet Header(DWORD imageSize);
    // `count` is cut to 1..256 by the caller; more is a programming error.
    static CF082Packet Data(const BYTE* block, int count);
    static CF082Packet End(WORD imageCrc);
    // The 4-byte enter message (id, two zero bytes) before framing.
    static std::array<BYTE, 4> EnterMessage();

    const BYTE* Bytes() const { return m_bytes.data(); }
    int Length() const { return m_length; }
    // The first write: everything up to and including the 03.
    int BodyLength() const { return m_length - kF082CrcLength; }
    const BYTE* Crc() const { return m_bytes.data() + BodyLength(); }

private:
    void Put(BYTE byte) { m_bytes[static_cast<std::size_t>(m_length++)] = byte; }
    void PutWord(WORD value);
    void Seal(); // 03 and the CRC of everything before it

    std::array<BYTE, kF082LongestPacket> m_bytes {};
    int m_length { 0 };
};
