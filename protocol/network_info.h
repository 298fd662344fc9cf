#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/adapter_snapshot.h"

// One local Ethernet or wireless IPv4 interface.
struct NetworkInfo_tag {
    std::string name;      // friendly name, empty when the adapter has none
    uint32_t ip = 0;       // first IPv4 address, network byte order
    uint32_t mask = 0;     // its subnet mask
    uint32_t gateway = 0;  // first default gateway
    int dhcp = 0;          // 1 when the address is obtained by DHCP
    int operStatus = 0;    // 1 up, 2 down, ...
    uint32_t ifIndex = 0;
};

// The accepted interfaces in the order the system lists its adapters; on failure the array is
// left as it was.
void EnumNetworkInfo(std::vector<NetworkInfo_tag>& interfaces);
// The same over a given snapshot: Ethernet and wireless adapters without a tunnel, joined by
// index with their first address and first gateway. A missing table leaves the array as it was.
void EnumNetworkInfo(const AdapterSnapshot_tag& snapshot, std::vector<NetworkInfo_tag>& interfaces);
