// The configuration the K5 tests start their main objects with: valid for
// every build.
#pragma once

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"

namespace velka::test {

inline constexpr DeviceConfig kK5Config { 0, 4, 0, 20, 4, 150 };

}
