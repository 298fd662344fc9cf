#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// SHA-256: the fingerprint an image file is pinned by, and the one a simulated module reports of
// the firmware it reassembled.
class Sha256 {
public:
    Sha256();
    void Update(std::span<const uint8_t> data);
    std::array<uint8_t, 32> Finish();  // the object is spent afterwards

private:
    void Compress(const uint8_t* block);

    std::array<uint32_t, 8> m_state;
    std::array<uint8_t, 64> m_block{};
    size_t m_blockUsed = 0;
    uint64_t m_totalBytes = 0;
};

// The digest of data as 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::span<const uint8_t> data);
