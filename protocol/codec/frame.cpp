/*
 * Seals and opens discovery datagrams and provides the checksum and keystream they share. Sealing
 * writes the seed, computes the CRC over the clear body, then scrambles; opening unscrambles and
 * then compares the CRC. The checksum lies under the keystream, so neither order can be reversed.
 * No state is kept between calls, and all work is done in the caller's buffer.
 */
#include "protocol/codec/frame.h"

#include <array>

#include "common/little_endian.h"

namespace {

constexpr size_t kSeedSize = 4;
constexpr size_t kTailSize = 4;
constexpr size_t kMinRequestFrameSize = 12;

// CRC-16/ARC: reflected polynomial 0x8005, initial value 0, no final XOR; one table step per byte.
constexpr std::array<uint16_t, 256> MakeCrc16Table() {
    std::array<uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        uint16_t crc = static_cast<uint16_t>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // 0xA001 is 0x8005 with its bits reversed, which is why the register shifts right.
            // Byte 1 becomes 0xA001 after the first step and 0xC0C1 after the eighth.
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
        }
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrc16Table = MakeCrc16Table();

uint16_t Crc16Of(const uint8_t* data, size_t length) {
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc = static_cast<uint16_t>((crc >> 8) ^ kCrc16Table[(crc ^ data[i]) & 0xFF]);
    }
    return crc;
}

// The state advances before the first byte, so byte 4 takes the first generated value, not the
// seed.
void Scramble(uint8_t* frame, size_t length) {
    if (length <= kSeedSize) {
        return;
    }
    uint32_t x = ReadLe32(frame);
    // Seed 1 gives a first state of 0x42021, so byte 4 is XORed with 0x21.
    for (size_t i = kSeedSize; i < length; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        frame[i] ^= static_cast<uint8_t>(x);
    }
}

// Needs n of at least 6, as the subtraction is unsigned; callers check the size first.
uint16_t BodyChecksum(const uint8_t* frame, size_t n) {
    return Crc16Of(frame + kFrameBodyOffset, n - kFrameBodyOffset);
}

}  // namespace

uint16_t Crc16(const uint8_t* data, int length) {
    return length <= 0 ? 0 : Crc16Of(data, static_cast<size_t>(length));
}

void ScrambleFrame(uint8_t* frame, int length) {
    if (length > 0) {
        Scramble(frame, static_cast<size_t>(length));
    }
}

void SealFrame(uint8_t* frame, size_t n, uint32_t seed) {
    if (n < kFrameBodyOffset) {
        return;
    }
    WriteLe32(frame, seed);
    WriteLe16(frame + kFrameChecksumOffset, BodyChecksum(frame, n));
    Scramble(frame, n);
}

void SealRequestFrame(uint8_t* frame, size_t n, const RandomSource& random) {
    if (n < kMinRequestFrameSize) {
        return;
    }
    // The two draws are separate statements so that the seed is taken before the tail.
    const uint32_t seed = random();
    const uint32_t tail = random();
    // The tail belongs to the checksummed body, so it goes in before sealing. With n = 12 it fills
    // bytes 8..11.
    WriteLe32(frame + n - kTailSize, tail);
    SealFrame(frame, n, seed);
}

bool OpenIncomingFrame(uint8_t* frame, size_t n) {
    if (n < kMinIncomingFrameSize) {
        return false;
    }
    Scramble(frame, n);
    return BodyChecksum(frame, n) == ReadLe16(frame + kFrameChecksumOffset);
}
