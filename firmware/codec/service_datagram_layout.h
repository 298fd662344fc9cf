#pragma once

#include <cstddef>
#include <cstdint>

#include "common/little_endian.h"
#include "firmware/codec/firmware_crc32.h"

// Both directions of the firmware service share one layout: crc (4) over everything after it,
// length (2) of what follows the type, type (1), payload.
namespace service_layout {

constexpr size_t kCrcOffset = 0;
constexpr size_t kLengthOffset = 4;
constexpr size_t kTypeOffset = 6;
constexpr size_t kPayloadOffset = 7;
constexpr size_t kHeadSize = kPayloadOffset;
// A piece carries the offset it starts at before its data.
constexpr size_t kPieceOffsetSize = 4;
constexpr size_t kPieceDataOffset = kPayloadOffset + kPieceOffsetSize;
constexpr size_t kPieceDataMax = 512;
constexpr size_t kHeaderBlockSize = 128;

constexpr uint8_t kHeaderType = 4;
constexpr uint8_t kPieceType = 5;

inline uint32_t DatagramCrc(const uint8_t* datagram, size_t size) {
    return firmwareCrc32(datagram + kLengthOffset, static_cast<int64_t>(size - kLengthOffset));
}

// True when size, length field and crc agree; the caller has checked size >= kHeadSize.
inline bool IsIntact(const uint8_t* datagram, size_t size) {
    return size == ReadLe16(datagram + kLengthOffset) + kHeadSize &&
           ReadLe32(datagram + kCrcOffset) == DatagramCrc(datagram, size);
}

// Fills in length and crc around a payload already written after the head; gives the size.
inline size_t Seal(uint8_t* datagram, uint8_t type, size_t payloadSize) {
    const size_t size = kHeadSize + payloadSize;
    WriteLe16(datagram + kLengthOffset, static_cast<uint16_t>(payloadSize));
    datagram[kTypeOffset] = type;
    WriteLe32(datagram + kCrcOffset, DatagramCrc(datagram, size));
    return size;
}

}  // namespace service_layout
