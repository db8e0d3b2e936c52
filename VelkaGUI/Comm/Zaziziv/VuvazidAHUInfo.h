// The climate unit's state as the Zaziziv display database last decoded it.
#pragma once

#include "platform/Types.h"

#include <type_traits>

struct VuvazidAHUInfo {
    int KeyState { -1 }; // 0 no key, 0x10 inserted, 0x20 ACC, 0x30 ON, 0x40 start button
    BYTE ModeByte { 0 }; // input of the climate display rule
    BYTE FlagByte { 0 }; // 0x40 with mode 12 or 13 asks for the full screen
    int AirDirection { 0 };
    int FanSpeed { 0 }; // 0 = off
    int AutoAC { 0 }; // 1 A/C, 4 AUTO, 5 both, 0 off; 0x40, 0x50, 0x80 whole-byte states
    int Headlight { 0x9B }; // 0x9B off, 0x9F on
    int OutsideTemp { -99 }; // whole degrees Celsius
    double LeftTemp { 0.0 }; // 0.0 LO, 9999.0 HI
    double RightTemp { 0.0 };

    friend bool operator==(const VuvazidAHUInfo&, const VuvazidAHUInfo&) = default;
};

static_assert(std::is_trivially_copyable_v<VuvazidAHUInfo>);
static_assert(sizeof(VuvazidAHUInfo::ModeByte) == 1 && sizeof(VuvazidAHUInfo::FlagByte) == 1);
