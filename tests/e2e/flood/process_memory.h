#pragma once

#include <cstdint>

// This process's resident set (VmRSS) in KiB; 0 when it cannot be read.
int64_t ResidentKiB();
