#pragma once

#include <cstdint>

#include "platform/net/socket_api.h"

// The options of a socket that speaks to a multicast group on one interface, named by its index.

// Lets other sockets bind the same port.
void AllowPortReuse(int socket);
// Delivers only the traffic of groups this socket joined, on the interfaces it joined them on.
void ReceiveOnlyOwnMemberships(int socket);
bool JoinGroup(int socket, const in_addr& group, uint32_t interfaceIndex);
void LeaveGroup(int socket, const in_addr& group, uint32_t interfaceIndex);
// Group datagrams leave through the interface, cross at most `ttl` routers and are not looped
// back to this host.
void SendGroupTrafficThrough(int socket, uint32_t interfaceIndex, int ttl);
