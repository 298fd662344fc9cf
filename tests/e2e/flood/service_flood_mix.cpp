/*
 * Generates a repeatable stream of service datagrams, valid and malformed, from nothing but an
 * index and the firmware length. The index picks the kind in rotation and seeds the random
 * generator that fills in the rest. SealServiceDatagram builds a correct datagram; the malformed
 * kinds then spoil one property of such a datagram, or start from random bytes. Kinds that are
 * valid set the flag by which the test knows a reply is due.
 */
#include "tests/e2e/flood/service_flood_mix.h"

#include <random>

#include "firmware/codec/firmware_crc32.h"

namespace {

constexpr uint8_t kHeaderType = 4;
constexpr uint8_t kPieceType = 5;
constexpr size_t kHeadSize = 7;
constexpr size_t kReceiveBufferSize = 523;
// Holds only while RandomBytes is the last enumerator; a kind added after it would never be
// generated.
constexpr int kKindCount = static_cast<int>(ServiceFloodKind::RandomBytes) + 1;

void PutLe16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The CRC covers what follows its own four bytes, so length, type and payload must be final before
// this is called, and the vector must hold at least four bytes.
uint32_t CrcAfterField(const std::vector<uint8_t>& bytes) {
    return firmwareCrc32(bytes.data() + 4, static_cast<int64_t>(bytes.size()) - 4);
}

std::vector<uint8_t> RandomPayload(std::mt19937& random, size_t size) {
    std::vector<uint8_t> payload(size);
    for (auto& byte : payload) {
        byte = static_cast<uint8_t>(random());
    }
    return payload;
}

std::vector<uint8_t> OffsetPayload(uint32_t offset, size_t extra, std::mt19937& random) {
    std::vector<uint8_t> payload = RandomPayload(random, 4 + extra);
    for (int i = 0; i < 4; ++i) {
        payload[i] = static_cast<uint8_t>(offset >> (8 * i));
    }
    return payload;
}

// Gives 0x80000000 to 0x800FFFFF. The top bit survives in a reply that echoes the offset, which is
// how the test spots an answer to an invalid datagram.
uint32_t MarkedOffset(std::mt19937& random) {
    return kInvalidOffsetMark | (random() & 0xFFFFF);
}

std::vector<uint8_t> WithBrokenCrc(std::vector<uint8_t> bytes, std::mt19937& random) {
    // The XOR mask runs from 1 to 0xFFFFFFFE and is never zero, so the stored CRC always differs
    // from the right one.
    PutLe32(bytes, 0, CrcAfterField(bytes) ^ (1u + random() % 0xFFFFFFFEu));
    return bytes;
}

}  // namespace

std::vector<uint8_t> SealServiceDatagram(uint8_t type, const std::vector<uint8_t>& payload) {
    // Layout, little-endian: CRC in bytes 0 to 3, payload length in 4 and 5, type in 6, payload
    // from 7.
    std::vector<uint8_t> bytes(kHeadSize + payload.size());
    PutLe16(bytes, 4, static_cast<uint16_t>(payload.size()));
    bytes[6] = type;
    std::copy(payload.begin(), payload.end(), bytes.begin() + kHeadSize);
    PutLe32(bytes, 0, CrcAfterField(bytes));
    return bytes;
}

ServiceFloodDatagram MakeServiceFloodDatagram(uint32_t index, uint32_t firmwareLength) {
    // The multiplier is odd, so different indexes give different seeds.
    std::mt19937 random(index * 2654435761u + 12345u);
    // Index 13 gives kind 3, PieceRequestWithPayload; 200,000 indexes give 20,000 of each kind.
    const auto kind = static_cast<ServiceFloodKind>(index % kKindCount);
    const uint32_t validOffset = random() % (firmwareLength + 1024);
    switch (kind) {
        case ServiceFloodKind::HeaderRequest:
            return {kind, SealServiceDatagram(kHeaderType, {}), true};
        case ServiceFloodKind::HeaderRequestWithPayload:
            return {kind,
                    SealServiceDatagram(kHeaderType, RandomPayload(random, 1 + random() % 40)),
                    true};
        case ServiceFloodKind::PieceRequest:
            return {kind, SealServiceDatagram(kPieceType, OffsetPayload(validOffset, 0, random)),
                    true};
        case ServiceFloodKind::PieceRequestWithPayload:
            return {kind,
                    SealServiceDatagram(kPieceType,
                                        OffsetPayload(validOffset, 1 + random() % 100, random)),
                    true};
        case ServiceFloodKind::Short:
            // Between 0 and 6 bytes, always less than a complete head.
            return {kind, RandomPayload(random, random() % kHeadSize)};
        case ServiceFloodKind::LengthMismatch: {
            auto bytes =
                SealServiceDatagram(kPieceType, OffsetPayload(MarkedOffset(random), 0, random));
            // The payload is 4 bytes long, and the claimed length is 3 or 5 to 604, never 4. The
            // CRC is then redone so that the length is the only thing wrong.
            const uint16_t wrongLength = (random() & 1) ? 3 : 5 + random() % 600;
            PutLe16(bytes, 4, wrongLength);
            PutLe32(bytes, 0, CrcAfterField(bytes));
            return {kind, bytes};
        }
        case ServiceFloodKind::WrongCrc:
            return {kind, WithBrokenCrc(
                              SealServiceDatagram(random() & 1 ? kPieceType : kHeaderType,
                                                  OffsetPayload(MarkedOffset(random), 0, random)),
                              random)};
        case ServiceFloodKind::UnknownType: {
            constexpr uint8_t kTypes[] = {0, 1, 2, 3, 6, 7, 0x45, 0xFF};
            return {kind, SealServiceDatagram(kTypes[random() % std::size(kTypes)],
                                              OffsetPayload(MarkedOffset(random), 0, random))};
        }
        case ServiceFloodKind::Oversize: {
            // Well formed but longer than the service's receive buffer: a failed receive.
            const size_t extra = kReceiveBufferSize - kHeadSize - 4 + 1 + random() % 900;
            return {kind, SealServiceDatagram(kPieceType,
                                              OffsetPayload(MarkedOffset(random), extra, random))};
        }
        case ServiceFloodKind::RandomBytes: {
            auto bytes =
                RandomPayload(random, kHeadSize + random() % (kReceiveBufferSize - kHeadSize));
            // Sizes run from 7 to 522. The offset field ends at byte 10, so shorter datagrams have
            // no room for the mark.
            if (bytes.size() >= 11) {
                PutLe32(bytes, 7, MarkedOffset(random));
            }
            return {kind, WithBrokenCrc(bytes, random)};
        }
    }
    return {kind, {}};
}
