#pragma once

#include <cstdint>
#include <vector>

#include "protocol/codec/device_info.h"
#include "protocol/codec/frame.h"
#include "tools/devsim/fault_set.h"

using Datagram = std::vector<uint8_t>;

// The replies one module sends for one scan request, with the run's faults applied: none, one,
// or two that differ in extInfo. Each has a fresh seed from random.
std::vector<Datagram> ScanAnswers(const DeviceInfo_tag& module, const FaultSet& faults,
                                  const RandomSource& random);

// count datagrams of junk a noisy peer sends to a scanner: empty, too short, failing the checksum,
// well framed but missing a required element, running past their end, too long for the PC's
// receive buffer, and a request instead of a reply. None of them can become a device record.
std::vector<Datagram> NoiseDatagrams(uint32_t count, const RandomSource& random);
