/*
 * Applies multicast options to a socket, taking the group as a binary address and the interface as
 * an index. Membership builds the request shared by joining, leaving and choosing the outgoing
 * interface. Only JoinGroup reports failure.
 */
#include "platform/net/multicast_options.h"

namespace {

ip_mreqn Membership(const in_addr& group, uint32_t interfaceIndex) {
    ip_mreqn request{};
    request.imr_multiaddr = group;
    // A nonzero index takes precedence over the local address, which stays zero here; with index 0
    // the kernel chooses the interface itself.
    request.imr_ifindex = static_cast<int>(interfaceIndex);
    return request;
}

void SetIntOption(int socket, int level, int option, int value) {
    ::setsockopt(socket, level, option, &value, sizeof value);
}

}  // namespace

void AllowPortReuse(int socket) {
    // Takes effect at bind, so it has to be set before the socket is bound, and the other sockets
    // on the port need it too.
    SetIntOption(socket, SOL_SOCKET, SO_REUSEADDR, 1);
}

void ReceiveOnlyOwnMemberships(int socket) {
    // Otherwise Linux hands a socket the traffic of every group any socket of the host joined.
    SetIntOption(socket, IPPROTO_IP, IP_MULTICAST_ALL, 0);
}

bool JoinGroup(int socket, const in_addr& group, uint32_t interfaceIndex) {
    const ip_mreqn request = Membership(group, interfaceIndex);
    return ::setsockopt(socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0;
}

void LeaveGroup(int socket, const in_addr& group, uint32_t interfaceIndex) {
    const ip_mreqn request = Membership(group, interfaceIndex);
    ::setsockopt(socket, IPPROTO_IP, IP_DROP_MEMBERSHIP, &request, sizeof request);
}

void SendGroupTrafficThrough(int socket, uint32_t interfaceIndex, int ttl) {
    // The group is left empty because this option selects just the outgoing interface.
    const ip_mreqn request = Membership({}, interfaceIndex);
    ::setsockopt(socket, IPPROTO_IP, IP_MULTICAST_IF, &request, sizeof request);
    SetIntOption(socket, IPPROTO_IP, IP_MULTICAST_TTL, ttl);
    SetIntOption(socket, IPPROTO_IP, IP_MULTICAST_LOOP, 0);
}
