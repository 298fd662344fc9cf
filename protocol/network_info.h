#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
