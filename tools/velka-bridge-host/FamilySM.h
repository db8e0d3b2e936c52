// The SM family: the libraries SMProfile.h lists
// (CEDLLCommonFiles/KAZNOSM2K10DLL.h).
#pragma once

#include "tools/velka-bridge-host/BridgeFamily.h"

namespace velka::bridgehost {

extern const BridgeFamily kFamilySM;

}
