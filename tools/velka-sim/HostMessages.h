// What the host's configuration and key messages say, as every family's
// profile logs them.
#pragma once

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "tools/velka-sim/Profile.h"

namespace velka::sim {

// 0x1009 (`data`: the bytes after the id), checked against `tables`: a
// Configuration with the makers' and vehicles' codes and names, or Other
// when the tables refuse it.
HostMeaning InterpretConfiguration(const Bytes& data, DeviceTableProfile tables);
// 0x1001: " key: extra E, state S, key code XX".
HostMeaning InterpretKey(const Bytes& data);

}
