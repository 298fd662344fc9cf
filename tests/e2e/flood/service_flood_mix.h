#pragma once

#include <cstdint>
#include <vector>

// Datagrams aimed at the firmware service during a flood: valid header and piece requests mixed
// with every kind of malformed one. Invalid datagrams that carry an offset field carry one with
// kInvalidOffsetMark set, so a reply to any of them is recognisable.
enum class ServiceFloodKind {
    HeaderRequest,
    HeaderRequestWithPayload,
    PieceRequest,
    PieceRequestWithPayload,
    Short,
    LengthMismatch,
    WrongCrc,
    UnknownType,
    Oversize,
    RandomBytes,
};

struct ServiceFloodDatagram {
    ServiceFloodKind kind;
    std::vector<uint8_t> bytes;
    bool valid = false;  // the service must answer it, exactly once
};

constexpr uint32_t kInvalidOffsetMark = 0x80000000u;

// The same index always gives the same datagram; valid piece offsets fall in
// [0, firmwareLength + 1024), so requests past the end are among them.
ServiceFloodDatagram MakeServiceFloodDatagram(uint32_t index, uint32_t firmwareLength);

// Builds a service datagram: crc and length around the type and payload.
std::vector<uint8_t> SealServiceDatagram(uint8_t type, const std::vector<uint8_t>& payload);
