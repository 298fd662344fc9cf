#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tools/devsim/fault_set.h"
#include "tools/devsim/json_line.h"
#include "tools/devsim/module_plant.h"

// What the modules do about one datagram that reached the discovery port.
struct DatagramOutcome {
    explicit DatagramOutcome(JsonLine line) : log(std::move(line)) {}

    JsonLine log;
    bool answerScan = false;
    uint16_t servicePort = 0;     // of the firmware service, at the sender's address
    std::vector<size_t> updates;  // modules that begin fetching now
};

// Decodes the datagram (unscrambling it in place), applies a set-network command to the module
// with its MAC (unless the faults ignore it), marks the modules an update command starts, and
// describes the event for the log. size is the datagram's real size, which may exceed bytes when
// it did not fit the buffer.
DatagramOutcome HandleDatagram(ModulePlant& plant, std::span<uint8_t> bytes, size_t size,
                               std::string_view from, const FaultSet& faults = {});
