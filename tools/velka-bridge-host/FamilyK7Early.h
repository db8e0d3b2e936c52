// The earlier K7 family (CEDLLCommonFiles/KAZNOK7EarlyDLL.h): sixteen
// exports, no keys, a table of each library's own. One family entry per
// library VELKA_K7EARLY_PROFILES lists, named by its vehicle.
#pragma once

#include "tools/velka-bridge-host/BridgeFamily.h"

#include <span>

namespace velka::bridgehost {

std::span<const BridgeFamily* const> K7EarlyFamilies();

}
