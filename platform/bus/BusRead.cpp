/*
 * Copies an sd-bus message's address fields and arguments into an InboundCall that owns its
 * strings, so Decide can judge the call without the bus.
 */
#include "platform/bus/BusRead.h"

#include <systemd/sd-bus.h>

namespace platform::bus {

bool ReadCall(sd_bus_message* m, InboundCall* call)
{
    auto text = [](const char* s) { return std::string(s ? s : ""); };
    call->path = text(sd_bus_message_get_path(m));
    call->interface = text(sd_bus_message_get_interface(m));
    call->member = text(sd_bus_message_get_member(m));
    call->signature = text(sd_bus_message_get_signature(m, 1));
    // Other signatures leave the arguments at their defaults and still return true; Decide refuses
    // them where the member wants something else.
    if (call->signature == "suxx") {
        const char* name = nullptr;
        if (sd_bus_message_read(m, "suxx", &name, &call->message, &call->wParam, &call->lParam) < 0)
            return false;
        call->name = name;
    } else if (call->signature == "xxay") {
        const void* data = nullptr;
        std::size_t size = 0;
        if (sd_bus_message_read(m, "xx", &call->wParam, &call->dwData) < 0
            || sd_bus_message_read_array(m, 'y', &data, &size) < 0)
            return false;
        // data points into the message, so the bytes are copied.
        call->data.assign(static_cast<const char*>(data), size);
    } else if (call->signature == "i") {
        if (sd_bus_message_read(m, "i", &call->show) < 0)
            return false;
    }
    return true;
}

}
