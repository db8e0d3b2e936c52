// Climate values the earlier libraries decode the same way: the set points
// of 0x3131 (KAZNOHGGRD, KAZNOK7) and the outside temperature of 0x3531
// (each library its own).
#pragma once

#include "platform/Types.h"

namespace early {

inline constexpr double kSetPointLow = -99.0;
inline constexpr double kSetPointHigh = 99.0;

// 0x3131: Celsius bytes 0 (left) and 4 (right), then Fahrenheit bytes 2 and
// 6 overwriting them; 0xFF is no value, and a side without one keeps its
// set point. Out of range: LO -99.0, HI 99.0.
void DecodeSetPoints(const BYTE* data, double& left, double& right);

// KAZNOK7 and KAZNOYFS: -40..-1 from 0x02..0x50, 1..85 from 0x54..0xFD,
// 0 for every other byte.
int DecodeOutsideTemp(BYTE raw);
// KAZNOHGGRD: raw / 2 - 41 toward zero, over the whole byte.
int DecodeHGGRDOutsideTemp(BYTE raw);
// KAZNOK7's 0x3531: byte 0 0xFF carries the value in byte 2 (flag 1).
void DecodeK7OutsideTemp(const BYTE* data, int& outside, int& flag);

}
