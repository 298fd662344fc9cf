#pragma once

#include <array>
#include <cstdint>

// A MAC address as one number, first byte highest: a cheap key for hashed lookups by MAC.
inline uint64_t MacKey(const std::array<uint8_t, 6>& mac) {
    uint64_t key = 0;
    for (const uint8_t byte : mac) {
        key = (key << 8) | byte;
    }
    return key;
}
