// The refusals every family's Init shares, each with its trace under the
// object's tag; nothing is changed by a refused Init.
#pragma once

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "CECommonFiles/Serial/Serial.h"
#include "platform/Trace.h"

#include <cstring>

namespace dll {

// No configuration block, or a link that already runs.
inline bool InitRefused(const char* tag, const DeviceConfig* config, bool running)
{
    if (!config) {
        Trace("%s : No configuration block.\r\n", tag);
        return true;
    }
    if (running) {
        Trace("%s : The link is already running.\r\n", tag);
        return true;
    }
    return false;
}

// A port that is absent, busy or otherwise not openable now.
inline bool PortRefused(const char* tag, int port)
{
    if (CSerial::CheckPort(port) == CSerial::EPortAvailable)
        return false;
    Trace("%s : Failed to open the port.\r\n", tag);
    return true;
}

// The refusals, then the link configured with a copy of the block, its port
// and its receiver; false when refused (nothing changed).
template <class Link, class Receiver>
bool ConfigureLink(const char* tag, Link& link, Receiver* receiver, int port, int baud, const DeviceConfig* config)
{
    if (InitRefused(tag, config, link.IsRunning()) || PortRefused(tag, port))
        return false;
    DeviceConfig copy;
    std::memcpy(&copy, config, sizeof copy);
    link.SetDeviceConfig(copy);
    link.SetPort(port, baud);
    link.SetReceiver(receiver);
    return true;
}

}
