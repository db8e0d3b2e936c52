// The firmware images' checksum, as the module checks it.
#pragma once

#include "platform/Types.h"

#include <cstddef>

// CRC-16/KERMIT (reflected 0x8408, initial 0, no final XOR) on the link's FCS
// table; "123456789" gives 0x2189. `crc` carries a previous piece's result.
WORD FWCrc16Kermit(WORD crc, const BYTE* data, std::size_t count);
