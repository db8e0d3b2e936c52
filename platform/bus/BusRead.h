// An inbound call's fields and arguments as the bus thread reads them from a
// message; apart from the connection, so a fuzz target reads any message.
#pragma once

#include "platform/bus/BusProtocol.h"

struct sd_bus_message;

namespace platform::bus {

// Reads the arguments as far as the signature is one of ours; Decide checks
// the rest. False when the arguments don't match their signature.
bool ReadCall(sd_bus_message* m, InboundCall* call);

}
