// Climate values of the earlier libraries: the set points of 0x3131 (decoded
// alike where routed) and the outside temperature of 0x3531 in its three
// forms (each profile's decoding picks one).
#pragma once

#include "platform/Types.h"

namespace early {

// A byte the unit sends for "no value".
inline constexpr BYTE kNoValue = 0xFF;

inline constexpr double kSetPointLow = -99.0;
inline constexpr double kSetPointHigh = 99.0;

// 0x3131: Celsius bytes 0 (left) and 4 (right), then Fahrenheit bytes 2 and
// 6 overwriting them; 0xFF is no value, and a side without one keeps its
// set point. Out of range: LO -99.0, HI 99.0.
void DecodeSetPoints(const BYTE* data, double& left, double& right);

// By table: -40..-1 from 0x02..0x50, 1..85 from 0x54..0xFD, 0 for every
// other byte.
int DecodeOutsideTemp(BYTE raw);
// The 5G Grandeur's: raw / 2 - 41 toward zero, over the whole byte.
int DecodeHGGRDOutsideTemp(BYTE raw);
// The earlier K7's 0x3531: byte 0 0xFF carries the value in byte 2 (flag 1).
void DecodeK7OutsideTemp(const BYTE* data, int& outside, int& flag);

}
