// Radio frequency texts of the head unit's band and station value.
#pragma once

#include "platform/Types.h"

inline constexpr int kFrequencyTextLength = 16; // UTF-16 units, terminator included

// Band 2 or 3 (FM): "%.1f" of (value + 875.0) / 10.0 MHz, 87.5 to 113.0.
// Band 4 (AM): "%d" of value * 9 + 531 kHz, 531 to 2826.
// Any other band leaves the text empty. Only the low byte of `value` counts.
// `text` holds kFrequencyTextLength units and may be unaligned. The same in
// every locale; no allocation.
void FormatFrequency(int band, unsigned value, char16_t* text);

// The K7 head unit of the earlier libraries: band 1 (AM) carries a 12-bit
// value, b1 then the high nibble of b2: "%d" of value * 9 / 8 + 531 kHz;
// band 2 or 3 (FM): "%.1f" of (b1 + 875.0) / 10.0. Any other band: empty.
void FormatFrequencyK7Early(int band, BYTE b1, BYTE b2, char16_t* text);
