// The K5 libraries, one family entry each ("K5 " and the library's name), as their
// records and tables differ (CEDLLCommonFiles/KAZNOK5Bridge.h).
#pragma once

#include "tools/velka-bridge-host/BridgeFamily.h"

#include <span>

namespace velka::bridgehost {

std::span<const BridgeFamily* const> K5Families();

}
