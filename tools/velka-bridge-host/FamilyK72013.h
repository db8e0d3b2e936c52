// The K7 2013 family: KAZNOK72013 and KAZNOHGGRD2013 (CEDLLCommonFiles/KAZNOK7Bridge.h).
#pragma once

#include "tools/velka-bridge-host/BridgeFamily.h"

namespace velka::bridgehost {

extern const BridgeFamily kFamilyK72013;

}
