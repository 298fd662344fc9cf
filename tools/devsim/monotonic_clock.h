#pragma once

#include <chrono>
#include <cstdint>

// Milliseconds on the monotonic clock: the simulator's one time base.
inline int64_t MonotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
