#pragma once

#include <cstdint>

#include "protocol/codec/device_info.h"

// The state a simulated module starts with, derived from its index and the run's seed alone, so a
// test can compute what every module of a run will report. Within one run (indexes up to 2^24)
// every module has its own MAC, name, model and address, and its own version up to 2^16 modules;
// runs with different seeds (in their low 16 bits) have different MACs and names. The MAC is a
// locally administered one. The model carries code page 936 text, as real modules' models do.
DeviceInfo_tag MakeModule(uint32_t index, uint32_t seed);
