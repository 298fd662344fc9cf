#include "firmware/codec/firmware_crc32.h"

#include <array>
#include <cstddef>

#include "common/little_endian.h"

namespace {

constexpr uint32_t kPolynomial = 0xDB710641;  // reflected
constexpr int kSlices = 16;

using SliceTables = std::array<std::array<uint32_t, 256>, kSlices>;

// tables[0] advances the register by one byte; tables[k] by one byte followed by k zero bytes, so
// sixteen lookups fold sixteen input bytes at once (slicing-by-16).
constexpr SliceTables MakeSliceTables() {
    SliceTables tables{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? (crc >> 1) ^ kPolynomial : crc >> 1;
        }
        tables[0][byte] = crc;
    }
    for (int slice = 1; slice < kSlices; ++slice) {
        for (uint32_t byte = 0; byte < 256; ++byte) {
            const uint32_t previous = tables[slice - 1][byte];
            tables[slice][byte] = (previous >> 8) ^ tables[0][previous & 0xFF];
        }
    }
    return tables;
}

constexpr SliceTables kTables = MakeSliceTables();

// The four bytes of word, least significant first, looked up in four consecutive tables that end
// at lastTable.
inline uint32_t FoldWord(uint32_t word, int lastTable) {
    return kTables[lastTable][word & 0xFF] ^ kTables[lastTable - 1][(word >> 8) & 0xFF] ^
           kTables[lastTable - 2][(word >> 16) & 0xFF] ^ kTables[lastTable - 3][word >> 24];
}

}  // namespace

uint32_t firmwareCrc32(const uint8_t* data, int64_t count) {
    if (data == nullptr || count <= 0) {
        return 0;
    }
    auto remaining = static_cast<size_t>(count);
    uint32_t crc = 0;
    while (remaining >= kSlices) {
        crc = FoldWord(ReadLe32(data) ^ crc, 15) ^ FoldWord(ReadLe32(data + 4), 11) ^
              FoldWord(ReadLe32(data + 8), 7) ^ FoldWord(ReadLe32(data + 12), 3);
        data += kSlices;
        remaining -= kSlices;
    }
    while (remaining-- > 0) {
        crc = (crc >> 8) ^ kTables[0][(crc ^ *data++) & 0xFF];
    }
    return crc;
}
