#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "protocol/codec/command_decoder.h"
#include "tests/ui/support/loopback_capture.h"

// Device records as replies fill them, and the commands that reached a loopback capture.

// An address held as a record holds it: the first octet in the first byte.
inline uint32_t NetworkOrder(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// A fixed-width text field: the text, then zero bytes up to the always-zero last one.
template <size_t N>
void SetText(std::array<uint8_t, N>& field, const char* text) {
    field.fill(0);
    std::memcpy(field.data(), text, std::min(std::strlen(text), N - 1));
}

// Every command waiting at the capture, decoded; datagrams that are not commands are left out.
inline std::vector<DeviceCommand> SentCommands(LoopbackCapture& capture) {
    std::vector<DeviceCommand> commands;
    for (std::vector<uint8_t>& datagram : capture.Take()) {
        if (auto command = DecodeCommand(datagram.data(), datagram.size())) {
            commands.push_back(*command);
        }
    }
    return commands;
}
