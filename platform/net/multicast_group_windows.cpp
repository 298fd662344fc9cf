#include <winsock2.h>
// After winsock2.h, which it needs first.
#include <iphlpapi.h>

#include <vector>

#include "platform/net/multicast_group.h"
#include "platform/net/socket_api.h"

namespace {

void SetDwordOption(int socket, int level, int option, DWORD value) {
    ::setsockopt(NativeSocket(socket), level, option, reinterpret_cast<const char*>(&value),
                 sizeof value);
}

// The interface's first IPv4 address, which names it in the membership calls. Windows also takes
// an index written as 0.0.0.<index> there; the address is the form Wine is sure to hand on to
// Linux as it is.
in_addr InterfaceAddress(uint32_t interfaceIndex) {
    ULONG size = 0;
    std::vector<BYTE> buffer;
    for (int attempt = 0; attempt < 3; ++attempt) {
        buffer.resize(size);
        const auto* table = reinterpret_cast<MIB_IPADDRTABLE*>(buffer.data());
        const DWORD status = GetIpAddrTable(const_cast<MIB_IPADDRTABLE*>(table), &size, FALSE);
        if (status == ERROR_INSUFFICIENT_BUFFER) {
            continue;
        }
        if (status != NO_ERROR) {
            break;
        }
        for (DWORD i = 0; i < table->dwNumEntries; ++i) {
            if (table->table[i].dwIndex == interfaceIndex) {
                in_addr address{};
                address.s_addr = table->table[i].dwAddr;
                return address;
            }
        }
        break;
    }
    return {};
}

ip_mreq Membership(const char* group, uint32_t interfaceIndex) {
    ip_mreq request{};
    inet_pton(AF_INET, group, &request.imr_multiaddr);
    request.imr_interface = InterfaceAddress(interfaceIndex);
    return request;
}

}  // namespace

bool JoinMulticastGroup(int socket, const char* group, uint32_t interfaceIndex) {
    const ip_mreq request = Membership(group, interfaceIndex);
    if (request.imr_interface.s_addr == 0) {
        return false;  // no IPv4 address there: nothing to join on
    }
    return ::setsockopt(NativeSocket(socket), IPPROTO_IP, IP_ADD_MEMBERSHIP,
                        reinterpret_cast<const char*>(&request), sizeof request) == 0;
}

void LeaveMulticastGroup(int socket, const char* group, uint32_t interfaceIndex) {
    const ip_mreq request = Membership(group, interfaceIndex);
    ::setsockopt(NativeSocket(socket), IPPROTO_IP, IP_DROP_MEMBERSHIP,
                 reinterpret_cast<const char*>(&request), sizeof request);
}

void SendMulticastBy(int socket, const char* /*group*/, uint32_t interfaceIndex, int ttl) {
    const in_addr through = InterfaceAddress(interfaceIndex);
    ::setsockopt(NativeSocket(socket), IPPROTO_IP, IP_MULTICAST_IF,
                 reinterpret_cast<const char*>(&through), sizeof through);
    SetDwordOption(socket, IPPROTO_IP, IP_MULTICAST_TTL, static_cast<DWORD>(ttl));
    SetDwordOption(socket, IPPROTO_IP, IP_MULTICAST_LOOP, 0);
}

void ReceiveOnlyJoinedGroups(int /*socket*/) {
    // Winsock already delivers a socket only the groups it joined, on the interfaces it joined.
}
