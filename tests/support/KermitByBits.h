// CRC-16/KERMIT bit by bit, as the polynomial says: the reference the
// table-driven one is checked against.
#pragma once

#include "platform/Types.h"

namespace velka::test {

template <class Bytes>
WORD KermitByBits(const Bytes& data)
{
    WORD crc = 0;
    for (BYTE b : data) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<WORD>((crc >> 1) ^ 0x8408) : static_cast<WORD>(crc >> 1);
    }
    return crc;
}

}
