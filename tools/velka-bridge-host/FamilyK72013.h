// The K7 2013 family: the libraries K7Profile.h lists
// (CEDLLCommonFiles/KAZNOK7Bridge.h).
#pragma once

#include "tools/velka-bridge-host/BridgeFamily.h"

namespace velka::bridgehost {

extern const BridgeFamily kFamilyK72013;

}
