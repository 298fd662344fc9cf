#include "tools/cli/port_holder.h"

// Windows names no holder here: the command says only that the port is taken.
UdpPortHold WhyUdpPortIsUnavailable(uint16_t /*port*/) {
    return {};
}
