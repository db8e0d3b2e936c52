// The SM family: KAZNORSM2013 and KAZNORSM (CEDLLCommonFiles/KAZNOSM2K10DLL.h).
#pragma once

#include "tools/velka-bridge-host/BridgeFamily.h"

namespace velka::bridgehost {

extern const BridgeFamily kFamilySM;

}
