#pragma once

#include <cstdint>
#include <vector>

#include "protocol/codec/device_info.h"

// Datagrams aimed at a discovery socket during a flood. Valid ones repeat what a real device
// said, in other element orders and with unknown elements between, so they must merge into the
// device's row unchanged; every invalid one describes a device that does not exist (its MAC
// starts with kPhantomMacPrefix), so a record that leaks through shows in the list.
enum class DiscoveryFloodKind {
    RealDeviceReply,
    ScanRequest,
    MissingRequiredElement,
    ElementPastEnd,
    BadChecksum,
    Short,
    Oversize,
    RandomBytes,
};

struct DiscoveryFloodDatagram {
    DiscoveryFloodKind kind;
    std::vector<uint8_t> bytes;
};

constexpr uint8_t kPhantomMacPrefix = 0xFE;

// The same index always gives the same datagram. realDevices must not be empty.
DiscoveryFloodDatagram MakeDiscoveryFloodDatagram(uint32_t index,
                                                  const std::vector<DeviceInfo_tag>& realDevices);
