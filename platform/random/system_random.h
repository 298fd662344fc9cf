#pragma once

#include <cstdint>

// The operating system's cryptographic source; 0 when it fails.
uint32_t SystemRandom();
