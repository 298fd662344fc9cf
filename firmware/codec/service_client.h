#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The device's side of the firmware service: the two requests a device sends and the check it
// makes on every reply. The simulator, the command-line tool, tests and benchmarks speak it.

constexpr size_t kHeaderRequestSize = 7;
constexpr size_t kPieceRequestSize = 11;
constexpr uint8_t kServiceHeaderType = 4;
constexpr uint8_t kServicePieceType = 5;

std::array<uint8_t, kHeaderRequestSize> EncodeHeaderRequest();
std::array<uint8_t, kPieceRequestSize> EncodePieceRequest(uint32_t offset);

// A reply that passed every check. data points into the datagram given to DecodeServiceReply.
struct ServiceReply {
    uint8_t type = 0;               // kServiceHeaderType or kServicePieceType
    uint32_t offset = 0;            // of a piece; 0 for the header block
    std::span<const uint8_t> data;  // the 128-byte header block, or 0 to 512 firmware bytes
};

// Nothing for a datagram that is short, whose length field or crc disagrees with it, or that is
// neither a 128-byte header block nor a piece of at most 512 bytes. Never reads past size.
std::optional<ServiceReply> DecodeServiceReply(const uint8_t* datagram, size_t size);
