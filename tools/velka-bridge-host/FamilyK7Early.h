// The earlier K7 family (CEDLLCommonFiles/KAZNOK7EarlyDLL.h): sixteen
// exports, no keys, a table of each library's own. One family entry per
// table: KAZNOHGGRD (21 entries), KAZNOK7 (19), KAZNOYFS (16).
#pragma once

#include "tools/velka-bridge-host/BridgeFamily.h"

namespace velka::bridgehost {

extern const BridgeFamily kFamilyHGGRDEarly;
extern const BridgeFamily kFamilyK7Early;
extern const BridgeFamily kFamilyYFS;

}
