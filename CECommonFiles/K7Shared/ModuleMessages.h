// The module's version and status messages as every K7 bridge reads them.
//
//   0x2000 version   0 version in tenths | 1 maker | 2..7 name (CP949, 6 bytes)
//   0x2001 status    ... | 6..7 light level (u16, 0..1000 on the wire)
#pragma once

#include "platform/Types.h"

inline constexpr int kModuleVersionBytes = 8;

// The name of a 0x2000 message (data bytes 2..7, at most six bytes, whatever
// follows them) and its version "%d.%d".
void ReadModuleVersion(const BYTE* data, char16_t* name, char16_t* version, int capacity);

// The light level of 0x2001 (bytes 6..7, low byte first) as the hosts see
// it: bounded to 0..1000, scaled to 0..254.
int IlluminationLevelOf(const BYTE* data);
int ScaleIlluminationLevel(int level);
