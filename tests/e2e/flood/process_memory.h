#pragma once

#include <cstdint>

// This process's resident set (VmRSS) in KiB; 0 when it cannot be read.
int64_t ResidentKiB();

// AddressSanitizer holds freed blocks in a quarantine of hundreds of megabytes, so the resident
// set grows with any allocation at all; in that build its leak checker stands in for the bound.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSetIsMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kResidentSetIsMeaningful = false;
#else
constexpr bool kResidentSetIsMeaningful = true;
#endif
#else
constexpr bool kResidentSetIsMeaningful = true;
#endif
