#include "firmware/codec/firmware_crc32.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

// The definition itself, one bit at a time: the reference the fast form must agree with.
uint32_t BitwiseCrc(const uint8_t* data, size_t count) {
    uint32_t crc = 0;
    for (size_t i = 0; i < count; ++i) {
        for (int k = 0; k < 8; ++k) {
            const bool low = ((crc ^ (data[i] >> k)) & 1) != 0;
            crc = low ? (crc >> 1) ^ 0xDB710641 : crc >> 1;
        }
    }
    return crc;
}

uint32_t CrcOf(std::string_view text) {
    return firmwareCrc32(reinterpret_cast<const uint8_t*>(text.data()),
                         static_cast<int64_t>(text.size()));
}

TEST(FirmwareCrc32, KnownVectors) {
    EXPECT_EQ(CrcOf("123456789"), 0xA0C034FFu);
    EXPECT_EQ(CrcOf("abc"), 0x8D1062DFu);
    EXPECT_EQ(CrcOf(std::string_view("\0", 1)), 0u);  // register starts at 0, no inversion
}

TEST(FirmwareCrc32, CountOfZeroOrLessGivesZero) {
    const uint8_t data[] = {1, 2, 3};
    EXPECT_EQ(firmwareCrc32(data, 0), 0u);
    EXPECT_EQ(firmwareCrc32(data, -1), 0u);
    EXPECT_EQ(firmwareCrc32(data, INT64_MIN), 0u);
}

// Every length through several strides of the fast loop, at every alignment of a word.
TEST(FirmwareCrc32, MatchesBitwiseFormAtAnyLengthAndAlignment) {
    std::vector<uint8_t> buffer(4096 + 16);
    uint32_t seed = 0x12345678;
    for (uint8_t& byte : buffer) {
        seed = seed * 1664525 + 1013904223;
        byte = static_cast<uint8_t>(seed >> 24);
    }
    for (size_t start = 0; start < 8; ++start) {
        for (size_t length = 0; length <= 200; ++length) {
            const uint8_t* data = buffer.data() + start;
            ASSERT_EQ(firmwareCrc32(data, static_cast<int64_t>(length)), BitwiseCrc(data, length))
                << "start " << start << " length " << length;
        }
    }
    for (size_t length : {1023u, 1024u, 1025u, 4095u, 4096u}) {
        EXPECT_EQ(firmwareCrc32(buffer.data() + 3, static_cast<int64_t>(length)),
                  BitwiseCrc(buffer.data() + 3, length));
    }
}

}  // namespace
