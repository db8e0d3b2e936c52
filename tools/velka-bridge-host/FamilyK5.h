// The K5 family, layout B: KAZNOK5 (CEDLLCommonFiles/KAZNOK5Bridge.h).
#pragma once

#include "tools/velka-bridge-host/BridgeFamily.h"

namespace velka::bridgehost {

extern const BridgeFamily kFamilyK5;

}
