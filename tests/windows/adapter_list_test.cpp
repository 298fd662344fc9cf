/*
 * Tests how SnapshotFromAdapterList turns the linked structures of the Windows adapter API into
 * the program's own tables. AdapterList builds such a chain by hand: adapters are linked in the
 * order they are added, and addresses and gateways are hung on the adapter they are given. The
 * result has two tables, one listing the adapters with type, name and status, the other holding
 * IPv4 addresses, masks and gateways. An adapter may appear in the first and be absent from the
 * second.
 */
#include <gtest/gtest.h>

#include <deque>

#include "platform/net/adapter_list_windows.h"
#include "platform/net/socket_api.h"

namespace {

// A hand-made adapter list as GetAdaptersAddresses links it, for the backend's conversion: Wine
// reports every Linux link as Ethernet or loopback, so the other types are tried only here.
class AdapterList {
public:
    // Appends an adapter that is up and returns a reference to it, so that a test can change
    // single fields afterwards. The reference stays valid while more adapters are added, because a
    // deque does not move its elements when it grows at the end.
    IP_ADAPTER_ADDRESSES& Add(ULONG ifIndex, IFTYPE type, const wchar_t* name) {
        IP_ADAPTER_ADDRESSES& adapter = m_adapters.emplace_back();
        adapter = {};
        adapter.IfIndex = ifIndex;
        adapter.IfType = type;
        // FriendlyName is not const in the Windows structure. The tests pass literals, so nothing
        // may write through it, and the name must outlive the list.
        adapter.FriendlyName = const_cast<wchar_t*>(name);
        adapter.OperStatus = IfOperStatusUp;
        if (m_adapters.size() > 1) {
            // Size minus 2 is the adapter added before this one; its Next was null until now.
            m_adapters[m_adapters.size() - 2].Next = &adapter;
        }
        return adapter;
    }
    void AddAddress(IP_ADAPTER_ADDRESSES& adapter, const char* dotted, UINT8 prefix) {
        IP_ADAPTER_UNICAST_ADDRESS& entry = m_unicast.emplace_back();
        entry = {};
        entry.Address = Socket(dotted);
        entry.OnLinkPrefixLength = prefix;
        // Walks to the null link at the end and fills it, so addresses keep the order in which
        // they were added. The double pointer lets the first address and later ones take the same
        // path.
        IP_ADAPTER_UNICAST_ADDRESS** link = &adapter.FirstUnicastAddress;
        while (*link != nullptr) {
            link = &(*link)->Next;
        }
        *link = &entry;
    }
    void AddGateway(IP_ADAPTER_ADDRESSES& adapter, const char* dotted) {
        IP_ADAPTER_GATEWAY_ADDRESS& entry = m_gateways.emplace_back();
        entry = {};
        entry.Address = Socket(dotted);
        // Gateways go in at the front, unlike addresses, so with several the last one added would
        // come first.
        entry.Next = adapter.FirstGatewayAddress;
        adapter.FirstGatewayAddress = &entry;
    }
    const IP_ADAPTER_ADDRESSES* First() const {
        return m_adapters.empty() ? nullptr : &m_adapters[0];
    }

private:
    // The returned structure only points at the socket address, which is why that is kept in
    // m_sockets for the life of the list.
    SOCKET_ADDRESS Socket(const char* dotted) {
        sockaddr_in& address = m_sockets.emplace_back();
        address = {};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, dotted, &address.sin_addr);
        return {reinterpret_cast<sockaddr*>(&address), sizeof address};
    }

    std::deque<IP_ADAPTER_ADDRESSES> m_adapters;  // deques keep the links valid as they grow
    std::deque<IP_ADAPTER_UNICAST_ADDRESS> m_unicast;
    std::deque<IP_ADAPTER_GATEWAY_ADDRESS> m_gateways;
    std::deque<sockaddr_in> m_sockets;
};

// Gives the address in network byte order, the form in which the snapshot's addresses and masks
// are compared.
uint32_t Ip(const char* dotted) {
    in_addr address{};
    inet_pton(AF_INET, dotted, &address);
    return address.s_addr;
}

TEST(SnapshotFromAdapterList, KeepsTypesNamesAndStatusInSystemOrder) {
    AdapterList list;
    IP_ADAPTER_ADDRESSES& wired = list.Add(11, IF_TYPE_ETHERNET_CSMACD, L"以太网");
    wired.Flags = IP_ADAPTER_DHCP_ENABLED;
    // Add sets the status to up, so the down state has to be written over it.
    list.Add(12, IF_TYPE_IEEE80211, L"WLAN").OperStatus = IfOperStatusDown;
    list.Add(1, IF_TYPE_SOFTWARE_LOOPBACK, L"Loopback Pseudo-Interface 1");
    IP_ADAPTER_ADDRESSES& tunnel = list.Add(14, IF_TYPE_TUNNEL, L"Teredo");
    tunnel.TunnelType = TUNNEL_TYPE_TEREDO;

    const AdapterSnapshot_tag snapshot = SnapshotFromAdapterList(list.First());
    ASSERT_TRUE(snapshot.addresses.has_value());
    const auto& table = *snapshot.addresses;
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0].ifIndex, 11u);
    EXPECT_EQ(table[0].ifType, kIfTypeEthernet);
    EXPECT_EQ(table[0].friendlyName, "\xE4\xBB\xA5\xE5\xA4\xAA\xE7\xBD\x91") << "UTF-8 of 以太网";
    EXPECT_EQ(table[0].flags, kAdapterFlagDhcp);
    EXPECT_EQ(table[0].operStatus, kOperUp);
    EXPECT_EQ(table[1].ifType, kIfTypeWireless);
    EXPECT_EQ(table[1].flags, 0u);
    EXPECT_EQ(table[1].operStatus, kOperDown);
    EXPECT_EQ(table[2].ifType, kIfTypeLoopback);
    EXPECT_EQ(table[3].ifType, kIfTypeTunnel);
    // Only a value other than none is required; the test does not fix which tunnel type is
    // reported.
    EXPECT_NE(table[3].tunnelType, kTunnelTypeNone);
}

TEST(SnapshotFromAdapterList, GivesAddressesMasksAndGatewaysOfIpv4Adapters) {
    AdapterList list;
    IP_ADAPTER_ADDRESSES& wired = list.Add(11, IF_TYPE_ETHERNET_CSMACD, L"eth");
    list.AddAddress(wired, "192.168.1.20", 24);
    list.AddAddress(wired, "10.0.0.5", 8);
    list.AddGateway(wired, "192.168.1.1");
    // It gets no row in the info table, which therefore has one entry while the addresses table
    // has two.
    list.Add(0, IF_TYPE_ETHERNET_CSMACD, L"IPv4 off");  // index 0: no IPv4 on it

    const AdapterSnapshot_tag snapshot = SnapshotFromAdapterList(list.First());
    ASSERT_TRUE(snapshot.info.has_value());
    ASSERT_EQ(snapshot.info->size(), 1u);
    const AdapterInfo_tag& info = snapshot.info->front();
    EXPECT_EQ(info.index, 11u);
    ASSERT_EQ(info.ipAddressList.size(), 2u);
    EXPECT_EQ(info.ipAddressList[0].address, Ip("192.168.1.20")) << "the primary address first";
    EXPECT_EQ(info.ipAddressList[0].mask, Ip("255.255.255.0"));
    EXPECT_EQ(info.ipAddressList[1].mask, Ip("255.0.0.0"));
    ASSERT_EQ(info.gatewayList.size(), 1u);
    EXPECT_EQ(info.gatewayList[0], Ip("192.168.1.1"));
    EXPECT_EQ(snapshot.addresses->size(), 2u) << "the IPv4-less adapter is still listed";
}

// A null head means that there are no adapters, which is a valid answer: both tables are present
// but empty, as opposed to having no value.
TEST(SnapshotFromAdapterList, AnEmptyListGivesEmptyTables) {
    const AdapterSnapshot_tag snapshot = SnapshotFromAdapterList(nullptr);
    ASSERT_TRUE(snapshot.addresses && snapshot.info);
    EXPECT_TRUE(snapshot.addresses->empty());
    EXPECT_TRUE(snapshot.info->empty());
}

}  // namespace
