/*
 * Computes from the image's bytes what a correct service must answer, and seals it with the same
 * builder the flood uses for requests.
 */
#include "tests/e2e/flood/service_replies.h"

#include <algorithm>

#include "tests/e2e/flood/service_flood_mix.h"

std::vector<uint8_t> ExpectedHeaderReply(std::span<const uint8_t> headerBlock) {
    return SealServiceDatagram(4, std::vector<uint8_t>(headerBlock.begin(), headerBlock.end()));
}

std::vector<uint8_t> ExpectedPieceReply(std::span<const uint8_t> firmware, uint32_t offset) {
    const size_t count =
        offset < firmware.size() ? std::min<size_t>(512, firmware.size() - offset) : 0;
    std::vector<uint8_t> payload(4 + count);
    for (int i = 0; i < 4; ++i) {
        payload[i] = static_cast<uint8_t>(offset >> (8 * i));
    }
    // With nothing to copy the source stays at begin(), because an iterator moved past the end
    // would be undefined behaviour.
    std::copy_n(firmware.begin() + (count ? offset : 0), count, payload.begin() + 4);
    return SealServiceDatagram(5, payload);
}

uint32_t ExpectedPercent(uint32_t firmwareLength, uint32_t offset) {
    if (offset >= firmwareLength) {
        return 100;
    }
    // Widened first: offset * 100 overflows 32 bits from 42,949,673 on.
    return static_cast<uint32_t>(uint64_t{offset} * 100 / firmwareLength);
}
