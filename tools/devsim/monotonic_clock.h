#pragma once

#include <time.h>

#include <chrono>
#include <cstdint>

// Milliseconds on the monotonic clock: the simulator's one time base.
inline int64_t MonotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Microseconds on CLOCK_MONOTONIC, which every process of the machine reads alike (network
// namespaces share it), so stamps of several simulators and of their reader can be set side by
// side.
inline int64_t MonotonicUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
