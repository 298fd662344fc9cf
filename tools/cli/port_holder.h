#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Which program holds a UDP port, as far as the system lets this process see: the sockets bound to
// the port in this network namespace (/proc/net/udp and udp6), then the processes that have one of
// them open. Processes of other users may stay hidden; then the answer is empty.

// The socket inodes bound to the port in a /proc/net/udp table's text.
std::vector<uint64_t> UdpSocketInodes(std::string_view table, uint16_t port);

// "NAME (pid N)" for each process holding the port, joined by ", "; empty when none is seen.
std::string UdpPortHolders(uint16_t port);
