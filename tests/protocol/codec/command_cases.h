#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "protocol/codec/command_decoder.h"

// One datagram as a device receives it and the command it must decode to, or nothing.
struct CommandCase {
    std::string name;  // an identifier: names test cases and seed files
    std::vector<uint8_t> frame;
    std::optional<DeviceCommand> expected;
};

// Failure messages name the case instead of dumping its bytes.
inline void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

// Every encoder's output, and frames a device must refuse.
std::vector<CommandCase> CommandCases();
