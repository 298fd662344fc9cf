#pragma once

#include <cstdint>

// Reflected CRC-32 with the constant 0xDB710641, register starting at 0, no final XOR: it guards
// the image file's sections and the firmware service's datagrams. "123456789" gives 0xA0C034FF.
// A count of zero or less gives 0.
uint32_t firmwareCrc32(const uint8_t* data, int64_t count);
