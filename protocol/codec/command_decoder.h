#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

// The device's side of the commands, for the simulator and for tests. Addresses stay in network
// order (first octet in the first byte), as in the device record.

struct ScanCommand {
    friend bool operator==(const ScanCommand&, const ScanCommand&) = default;
};

struct SetNetworkCommand {
    std::array<uint8_t, 6> mac{};
    uint8_t ipMode = 0;
    uint32_t ip = 0;
    uint32_t mask = 0;
    uint32_t gateway = 0;
    std::array<uint8_t, 16> name{};  // as on the wire: no terminator

    friend bool operator==(const SetNetworkCommand&, const SetNetworkCommand&) = default;
};

struct UpdateOneCommand {
    std::array<uint8_t, 6> mac{};
    uint32_t ip = 0;
    uint32_t mask = 0;
    uint32_t gateway = 0;
    uint16_t port = 0;  // the firmware service's UDP port

    friend bool operator==(const UpdateOneCommand&, const UpdateOneCommand&) = default;
};

struct UpdateAllCommand {
    uint16_t port = 0;
    std::array<uint8_t, 3> version{};  // zero when the image's version did not fit
    std::array<uint8_t, 8> model{};    // zero when the image's applicable model did not fit

    friend bool operator==(const UpdateAllCommand&, const UpdateAllCommand&) = default;
};

using DeviceCommand =
    std::variant<ScanCommand, SetNetworkCommand, UpdateOneCommand, UpdateAllCommand>;

// Validates the frame in place (the buffer is unscrambled) and decodes the command. Nothing for a
// frame that fails the check, an unknown command code, or a length other than that command's own.
// Never reads outside buffer[0..n).
std::optional<DeviceCommand> DecodeCommand(uint8_t* buffer, size_t n);
