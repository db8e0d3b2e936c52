/*
 * Assembles each packet in a fixed buffer, with m_length as the write position. Each factory puts
 * the start byte and its fields, then calls Seal, which has to come last because its CRC covers
 * everything put so far.
 */
#include "VelkaGUI/FWDownload/F082Packet.h"

#include "CECommonFiles/CRC/Crc16Kermit.h"

#include <cstring>
#include <stdexcept>

void CF082Packet::PutWord(WORD value)
{
    Put(static_cast<BYTE>(value & 0xFF));
    Put(static_cast<BYTE>(value >> 8));
}

void CF082Packet::Seal()
{
    Put(kF082Stop);
    PutWord(FWCrc16Kermit(0, m_bytes.data(), static_cast<std::size_t>(m_length)));
}

CF082Packet CF082Packet::Header(DWORD imageSize)
{
    CF082Packet packet;
    packet.Put(kF082Start);
    // Low word first: a size of 0x00012345 goes out as 45 23 01 00.
    packet.PutWord(static_cast<WORD>(imageSize & 0xFFFF));
    packet.PutWord(static_cast<WORD>(imageSize >> 16));
    packet.Seal();
    return packet;
}

CF082Packet CF082Packet::Data(const BYTE* block, int count)
{
    // Checked before the copy: 256 bytes plus 6 of overhead fill the 262-byte buffer exactly.
    if (count < 1 || count > kF082MaxBlock)
        throw std::invalid_argument("data packet of 1 to 256 bytes");
    CF082Packet packet;
    packet.Put(kF082Start);
    packet.PutWord(static_cast<WORD>(count));
    std::memcpy(packet.m_bytes.data() + packet.m_length, block, static_cast<std::size_t>(count));
    packet.m_length += count;
    packet.Seal();
    return packet;
}

CF082Packet CF082Packet::End(WORD imageCrc)
{
    CF082Packet packet;
    packet.Put(kF082Start);
    packet.Put(kF082EndMark);
    packet.PutWord(imageCrc);
    packet.Seal();
    return packet;
}

std::array<BYTE, 4> CF082Packet::EnterMessage()
{
    return { static_cast<BYTE>(MSG_FW_ENTER_DOWNLOAD & 0xFF), static_cast<BYTE>(MSG_FW_ENTER_DOWNLOAD >> 8), 0, 0 };
}
