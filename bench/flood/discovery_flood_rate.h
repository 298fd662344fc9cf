#pragma once

#include <optional>
#include <string>

#include "bench/flood/flood_rate.h"

// The mixed flood at a discovery socket on the device port, in a lab of its own (root only).
// Nothing, with the reason in why, when no lab can be made here.
std::optional<FloodRate> MeasureDiscoveryFlood(uint32_t count, int senderCount, std::string& why);
