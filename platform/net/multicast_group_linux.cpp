/*
 * Sets a socket's IPv4 multicast options, naming the interface by index through ip_mreqn. Joining
 * reports whether the system accepted it; the other calls ignore the result of setsockopt.
 */
#include "platform/net/multicast_group.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

ip_mreqn GroupOn(const char* group, uint32_t interfaceIndex) {
    // Zeroed so that the local address stays unset and the index alone picks the interface.
    ip_mreqn request{};
    inet_pton(AF_INET, group, &request.imr_multiaddr);
    request.imr_ifindex = static_cast<int>(interfaceIndex);
    return request;
}

void SetIntOption(int socket, int level, int option, int value) {
    ::setsockopt(socket, level, option, &value, sizeof value);
}

}  // namespace

bool JoinMulticastGroup(int socket, const char* group, uint32_t interfaceIndex) {
    const ip_mreqn request = GroupOn(group, interfaceIndex);
    return ::setsockopt(socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0;
}

void LeaveMulticastGroup(int socket, const char* group, uint32_t interfaceIndex) {
    // A membership is identified by group and interface, so leaving takes the same pair as
    // joining.
    const ip_mreqn request = GroupOn(group, interfaceIndex);
    ::setsockopt(socket, IPPROTO_IP, IP_DROP_MEMBERSHIP, &request, sizeof request);
}

void SendMulticastBy(int socket, const char* group, uint32_t interfaceIndex, int ttl) {
    // Linux reads the interface from this request for IP_MULTICAST_IF; the group in it has no
    // effect.
    const ip_mreqn request = GroupOn(group, interfaceIndex);
    ::setsockopt(socket, IPPROTO_IP, IP_MULTICAST_IF, &request, sizeof request);
    SetIntOption(socket, IPPROTO_IP, IP_MULTICAST_TTL, ttl);
    SetIntOption(socket, IPPROTO_IP, IP_MULTICAST_LOOP, 0);
}

void ReceiveOnlyJoinedGroups(int socket) {
    // Linux has this option on by default, so it must be cleared on each socket.
    SetIntOption(socket, IPPROTO_IP, IP_MULTICAST_ALL, 0);
}
