// The module's end of the line for the bridge tests (tests/support/ModuleEnd.h)
// and the module's messages.
#pragma once

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "tests/support/ModuleEnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velka::test {

using Bytes = std::vector<BYTE>;
using Clock = std::chrono::steady_clock;

// The module's end of the line is "COM4:".
inline constexpr int kBridgePort = 4;

// The identity, version and status messages the simulator's default module sends.
inline const Bytes kVersionData { 7, 4, 'V', 'E', 'L', 'K', 'A', '7' };
inline const Bytes kIdentityData { 4, 1, 17, 0, 'A', 61, 0, 25 };
inline const Bytes kStatusData { 124, 0, 3, 0, 1, 0, 0xF4, 0x01 };

// The block Tavrin passes: maker 4, unit 1, vehicle 61, A 4, B 150.
inline DeviceConfig HostConfig(WORD vehicle = 61)
{
    DeviceConfig config;
    config.MakerIndex = 4;
    config.ProductNumber = 1;
    config.VehicleIndex = vehicle;
    config.ParamA = 4;
    config.ParamB = 150;
    return config;
}

}
