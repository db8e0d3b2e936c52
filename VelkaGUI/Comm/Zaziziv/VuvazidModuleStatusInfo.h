// The Velka module's status (message 0x2001).
#pragma once

#include <type_traits>

// Holds one status by value; StatusByte starts at -1, outside a byte's range, so it differs from
// any byte stored there.
struct VuvazidModuleStatusInfo {
    double Voltage { 0.0 };
    int IlluminationOn { 0 };
    int IlluminationLevel { 0 }; // 0 to 1000
    int StatusByte { -1 };

    friend bool operator==(const VuvazidModuleStatusInfo&, const VuvazidModuleStatusInfo&) = default;
};

static_assert(std::is_trivially_copyable_v<VuvazidModuleStatusInfo>);
