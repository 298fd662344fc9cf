#pragma once

#include <cstdint>

// This process's memory as the kernel counts it, in KiB; 0 when it cannot be read.

// The whole resident set (VmRSS): also the pages of mapped files (libraries, fonts) that happen
// to be in memory, which come and go with the machine's load.
int64_t ResidentKiB();
// Its anonymous part (RssAnon): what the process itself allocated (heap, stacks). The measure for
// growth, since pages of mapped files are dropped and read back by the kernel as it likes.
int64_t AnonymousResidentKiB();

// AddressSanitizer holds freed blocks in a quarantine of hundreds of megabytes, so the resident
// set grows with any allocation at all; in that build its leak checker stands in for a bound.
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
