#pragma once

#include "bench/flood/flood_rate.h"

// The mixed flood at the firmware service on loopback, in this process.
FloodRate MeasureServiceFlood(uint32_t count, int senderCount);
