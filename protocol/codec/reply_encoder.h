#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "protocol/codec/device_info.h"

// The device's side of a reply, for the simulator and for tests.

// The sealed reply that carries every field of the record: elements MAC, addressing, name,
// version, model and extended data, in that order, then a zero length byte. The record's socket
// is not carried.
std::vector<uint8_t> EncodeReply(const DeviceInfo_tag& device, uint32_t seed);

// Builds any reply body, well formed or not, element by element.
class ReplyBuilder {
public:
    enum class Checksum { kCorrect, kWrong };

    ReplyBuilder();

    // An element whose length byte fits its data (data beyond 254 bytes is left out).
    ReplyBuilder& Element(uint8_t type, std::span<const uint8_t> data);
    // An element with the length byte as given, whatever data follows: too short, too long, or
    // reaching past the end of the datagram when it is the last thing added.
    ReplyBuilder& ElementWithLength(uint8_t length, uint8_t type, std::span<const uint8_t> data);
    // Bytes appended to the body as they are.
    ReplyBuilder& Raw(std::span<const uint8_t> bytes);
    // The zero length byte that ends the list.
    ReplyBuilder& Terminator();

    // The frame in clear, seed and checksum still zero.
    const std::vector<uint8_t>& Clear() const { return m_frame; }
    // The frame with the seed, a checksum over the body (or one that differs from it), scrambled.
    std::vector<uint8_t> Seal(uint32_t seed, Checksum checksum = Checksum::kCorrect) const;

private:
    std::vector<uint8_t> m_frame;
};
