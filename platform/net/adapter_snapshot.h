#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The local adapters in the two shapes the interface enumeration reads, in the order the system
// lists them. Interface types are the IANA ifType numbers.

constexpr uint32_t kIfTypeOther = 1;
constexpr uint32_t kIfTypeEthernet = 6;
constexpr uint32_t kIfTypePpp = 23;
constexpr uint32_t kIfTypeLoopback = 24;
constexpr uint32_t kIfTypeWireless = 71;  // IEEE 802.11
constexpr uint32_t kIfTypeTunnel = 131;

constexpr uint32_t kTunnelTypeNone = 0;
constexpr uint32_t kTunnelTypeOther = 1;

constexpr uint32_t kAdapterFlagDhcp = 0x4;  // the adapter's IPv4 address was obtained by DHCP

// Operational status numbers, as the enumeration reports them.
enum AdapterOperStatus : int {
    kOperUp = 1,
    kOperDown = 2,
    kOperTesting = 3,
    kOperUnknown = 4,
    kOperDormant = 5,
    kOperNotPresent = 6,
    kOperLowerLayerDown = 7,
};

struct AdapterAddresses_tag {
    uint32_t ifIndex = 0;
    uint32_t ifType = kIfTypeOther;
    uint32_t tunnelType = kTunnelTypeNone;
    std::string friendlyName;  // UTF-8; may be empty
    uint32_t flags = 0;        // kAdapterFlagDhcp
    int operStatus = kOperUnknown;
};

struct AdapterIpAddress_tag {
    uint32_t address = 0;  // network byte order
    uint32_t mask = 0;
};

struct AdapterInfo_tag {
    uint32_t index = 0;
    std::vector<AdapterIpAddress_tag> ipAddressList;  // IPv4, the primary address first
    std::vector<uint32_t> gatewayList;                // default gateways, network byte order
};

// Either table is absent when it could not be fetched.
struct AdapterSnapshot_tag {
    std::optional<std::vector<AdapterAddresses_tag>> addresses;
    std::optional<std::vector<AdapterInfo_tag>> info;
};

// Reads the system's adapters now.
AdapterSnapshot_tag TakeAdapterSnapshot();
