#include <vector>

#include "platform/net/adapter_list_windows.h"

// The adapter tables from IP Helper: one GetAdaptersAddresses call gives both shapes.

namespace {

std::string Utf8(const wchar_t* text) {
    if (text == nullptr || *text == L'\0') {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size - 1));  // without the terminator
    return out;
}

uint32_t MaskOfPrefix(unsigned prefixLength) {
    if (prefixLength == 0) {
        return 0;
    }
    const uint32_t hostOrder =
        prefixLength >= 32 ? 0xFFFFFFFFu : ~((1u << (32 - prefixLength)) - 1);
    return htonl(hostOrder);
}

// The IPv4 address of a socket address, or false for any other family.
bool Ipv4Of(const SOCKET_ADDRESS& address, uint32_t& out) {
    if (address.lpSockaddr == nullptr ||
        address.iSockaddrLength < static_cast<int>(sizeof(sockaddr_in)) ||
        address.lpSockaddr->sa_family != AF_INET) {
        return false;
    }
    out = reinterpret_cast<const sockaddr_in*>(address.lpSockaddr)->sin_addr.s_addr;
    return true;
}

AdapterAddresses_tag AddressesEntry(const IP_ADAPTER_ADDRESSES& adapter) {
    AdapterAddresses_tag entry;
    entry.ifIndex = adapter.IfIndex;
    entry.ifType = adapter.IfType;
    entry.tunnelType = adapter.TunnelType;
    entry.friendlyName = Utf8(adapter.FriendlyName);
    if (adapter.Flags & IP_ADAPTER_DHCP_ENABLED) {
        entry.flags |= kAdapterFlagDhcp;
    }
    entry.operStatus = static_cast<int>(adapter.OperStatus);
    return entry;
}

AdapterInfo_tag InfoEntry(const IP_ADAPTER_ADDRESSES& adapter) {
    AdapterInfo_tag info;
    info.index = adapter.IfIndex;
    for (const IP_ADAPTER_UNICAST_ADDRESS* a = adapter.FirstUnicastAddress; a != nullptr;
         a = a->Next) {
        uint32_t address = 0;
        if (Ipv4Of(a->Address, address)) {
            info.ipAddressList.push_back({address, MaskOfPrefix(a->OnLinkPrefixLength)});
        }
    }
    for (const IP_ADAPTER_GATEWAY_ADDRESS* g = adapter.FirstGatewayAddress; g != nullptr;
         g = g->Next) {
        uint32_t gateway = 0;
        if (Ipv4Of(g->Address, gateway)) {
            info.gatewayList.push_back(gateway);
        }
    }
    return info;
}

}  // namespace

AdapterSnapshot_tag SnapshotFromAdapterList(const IP_ADAPTER_ADDRESSES* first) {
    std::vector<AdapterAddresses_tag> addresses;
    std::vector<AdapterInfo_tag> info;
    for (const IP_ADAPTER_ADDRESSES* adapter = first; adapter != nullptr; adapter = adapter->Next) {
        addresses.push_back(AddressesEntry(*adapter));
        if (adapter->IfIndex != 0) {
            info.push_back(InfoEntry(*adapter));
        }
    }
    AdapterSnapshot_tag snapshot;
    snapshot.addresses = std::move(addresses);
    snapshot.info = std::move(info);
    return snapshot;
}

AdapterSnapshot_tag TakeAdapterSnapshot() {
    constexpr ULONG kFlags = GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_ANYCAST |
                             GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    // The list can grow between the size query and the read; a few tries are enough.
    ULONG size = 16 * 1024;
    std::vector<BYTE> buffer;
    for (int attempt = 0; attempt < 4; ++attempt) {
        buffer.assign(size, 0);
        auto* list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
        const ULONG status = GetAdaptersAddresses(AF_INET, kFlags, nullptr, list, &size);
        if (status == ERROR_BUFFER_OVERFLOW) {
            continue;
        }
        if (status == ERROR_NO_DATA) {
            return SnapshotFromAdapterList(nullptr);
        }
        if (status != NO_ERROR) {
            return {};
        }
        return SnapshotFromAdapterList(list);
    }
    return {};
}
