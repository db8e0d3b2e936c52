// Screens made to match a signature (the simulator's `screen row`, tests):
// the last 4 bytes of a region are chosen so that its BufferCrc32
// (CRC-32/JAMCRC) is a given value; the CRC is invertible over 4 bytes.
#pragma once

#include "CECommonFiles/CRC/Crc32Static.h"

// Rewrites data[length - 4 .. length - 1]; length >= 4.
inline void ForceBufferCrc32(BYTE* data, int length, DWORD target)
{
    const DWORD before = CCrc32Static::BufferCrc32(data, length - 4);
    DWORD reg = target;
    for (int step = 0; step < 4; ++step) {
        DWORD index = 0;
        while ((CCrc32Static::kTable[index] >> 24) != (reg >> 24))
            ++index;
        reg = ((reg ^ CCrc32Static::kTable[index]) << 8) | index;
    }
    const DWORD bytes = reg ^ before;
    for (int i = 0; i < 4; ++i)
        data[length - 4 + i] = static_cast<BYTE>(bytes >> (8 * i));
}
