#pragma once

#include <string_view>

#include "protocol/codec/device_info.h"

// A text field holding the given bytes (at most 16), zero after them.
std::array<uint8_t, 17> Text(std::string_view bytes);

// An address in network order from its four octets.
uint32_t Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d);

// A device with every field filled: static 192.168.1.200/24 via 192.168.1.1, MAC
// 00:1A:2B:3C:4D:5E, a 16-byte name, a model, version 1.2.10 and nonzero extended data.
DeviceInfo_tag SampleDevice();
