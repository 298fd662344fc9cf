#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Why a UDP port cannot be had, as far as the system lets this process see.
struct UdpPortHold {
    bool inUse = true;    // another socket has it; false: the system refuses it (reason says why)
    std::string reason;   // the system's error text when not in use
    std::string holders;  // "NAME (pid N)" of each process holding it, joined by ", "; may be empty
};
UdpPortHold WhyUdpPortIsUnavailable(uint16_t port);

// The socket inodes bound to the port in a /proc/net/udp table's text. On Linux the holders are
// the processes with one of those sockets open (processes of other users may stay hidden).
std::vector<uint64_t> UdpSocketInodes(std::string_view table, uint16_t port);
