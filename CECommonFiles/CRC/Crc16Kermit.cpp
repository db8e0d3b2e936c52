/*
 * Runs the register over the bytes in order; with a count of 0 it returns crc unchanged.
 */
#include "CECommonFiles/CRC/Crc16Kermit.h"

#include "CECommonFiles/Async/Async.h"

WORD FWCrc16Kermit(WORD crc, const BYTE* data, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        crc = CAsyncCore::FcsUpdate(crc, data[i]);
    return crc;
}
