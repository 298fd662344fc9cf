#pragma once

#include <cstdint>

// IPv4 multicast on one socket, by interface index. `group` is a dotted address.

// Joins or leaves the group on the interface; false when the system refuses.
bool JoinMulticastGroup(int socket, const char* group, uint32_t interfaceIndex);
void LeaveMulticastGroup(int socket, const char* group, uint32_t interfaceIndex);

// What the socket sends to a group leaves by the interface, crosses at most `ttl` routers and is
// not looped back to this host.
void SendMulticastBy(int socket, const char* group, uint32_t interfaceIndex, int ttl);

// Only the group traffic of the interfaces this socket joined reaches it, not that of every
// interface on which any socket of the host joined.
void ReceiveOnlyJoinedGroups(int socket);
