#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "protocol/network_info.h"

namespace {

uint32_t Ip(const char* dotted) {
    return inet_addr(dotted);
}

AdapterAddresses_tag Adapter(uint32_t index, uint32_t type, std::string name, int oper = kOperUp,
                             uint32_t tunnel = kTunnelTypeNone, uint32_t flags = 0) {
    return {index, type, tunnel, std::move(name), flags, oper};
}

AdapterInfo_tag Info(uint32_t index, std::vector<AdapterIpAddress_tag> addresses = {},
                     std::vector<uint32_t> gateways = {}) {
    return {index, std::move(addresses), std::move(gateways)};
}

std::vector<uint32_t> Indexes(const std::vector<NetworkInfo_tag>& records) {
    std::vector<uint32_t> out;
    for (const auto& r : records) {
        out.push_back(r.ifIndex);
    }
    return out;
}

NetworkInfo_tag Sentinel() {
    NetworkInfo_tag kept;
    kept.name = "kept";
    kept.ifIndex = 99;
    return kept;
}

struct FilterCase {
    const char* what;
    std::vector<AdapterAddresses_tag> adapters;
    std::vector<uint32_t> accepted;
};

class EnumerationFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(EnumerationFilter, AcceptsEthernetAndWirelessWithoutTunnelInTableOrder) {
    const FilterCase& c = GetParam();
    AdapterSnapshot_tag snapshot;
    snapshot.addresses = c.adapters;
    snapshot.info.emplace();
    for (const auto& adapter : c.adapters) {
        snapshot.info->push_back(Info(adapter.ifIndex));
    }
    std::vector<NetworkInfo_tag> records{Sentinel()};
    EnumNetworkInfo(snapshot, records);
    EXPECT_EQ(Indexes(records), c.accepted) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnumerationFilter,
    ::testing::Values(
        FilterCase{"only loopback and ppp",
                   {Adapter(1, kIfTypeLoopback, "lo"), Adapter(5, kIfTypePpp, "ppp0")},
                   {}},
        FilterCase{"ethernet and wireless kept, others passed over",
                   {Adapter(1, kIfTypeLoopback, "lo"), Adapter(2, kIfTypeEthernet, "eth0"),
                    Adapter(3, kIfTypeTunnel, "tun0", kOperUp, kTunnelTypeOther),
                    Adapter(4, kIfTypeWireless, "wlan0"), Adapter(6, kIfTypeOther, "can0")},
                   {2, 4}},
        FilterCase{"an ethernet-framed tunnel is passed over",
                   {Adapter(7, kIfTypeEthernet, "vxlan0", kOperUp, kTunnelTypeOther)},
                   {}},
        FilterCase{"down adapters are listed too",
                   {Adapter(2, kIfTypeEthernet, "eth0", kOperDown),
                    Adapter(3, kIfTypeEthernet, "eth1", kOperLowerLayerDown)},
                   {2, 3}},
        FilterCase{"order of the address table, not of the indexes",
                   {Adapter(9, kIfTypeEthernet, "b"), Adapter(3, kIfTypeWireless, "a"),
                    Adapter(5, kIfTypeEthernet, "c")},
                   {9, 3, 5}}));

TEST(EnumNetworkInfo, FillsEveryFieldFromTheFirstAddressAndGateway) {
    AdapterSnapshot_tag snapshot;
    snapshot.addresses = {Adapter(4, kIfTypeEthernet, "veth-lab", kOperDown, kTunnelTypeNone,
                                  kAdapterFlagDhcp | 0x1)};
    snapshot.info = {
        Info(4, {{Ip("10.1.2.3"), Ip("255.255.255.0")}, {Ip("192.168.7.1"), Ip("255.255.0.0")}},
             {Ip("10.1.2.254"), Ip("10.1.2.253")})};
    std::vector<NetworkInfo_tag> records;
    EnumNetworkInfo(snapshot, records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "veth-lab");
    EXPECT_EQ(records[0].ip, Ip("10.1.2.3"));
    EXPECT_EQ(records[0].mask, Ip("255.255.255.0"));
    EXPECT_EQ(records[0].gateway, Ip("10.1.2.254"));
    EXPECT_EQ(records[0].dhcp, 1);
    EXPECT_EQ(records[0].operStatus, kOperDown);
    EXPECT_EQ(records[0].ifIndex, 4u);
}

TEST(EnumNetworkInfo, NoAddressNoGatewayNoNameAndNoDhcpGiveZerosAndEmpty) {
    AdapterSnapshot_tag snapshot;
    snapshot.addresses = {Adapter(2, kIfTypeEthernet, "", kOperUp, kTunnelTypeNone, 0x1 | 0x8)};
    snapshot.info = {Info(2)};
    std::vector<NetworkInfo_tag> records;
    EnumNetworkInfo(snapshot, records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "");
    EXPECT_EQ(records[0].ip, 0u);
    EXPECT_EQ(records[0].mask, 0u);
    EXPECT_EQ(records[0].gateway, 0u);
    EXPECT_EQ(records[0].dhcp, 0);
}

TEST(EnumNetworkInfo, JoinsByIndexAndLeavesOutAdaptersWithoutInfo) {
    AdapterSnapshot_tag snapshot;
    snapshot.addresses = {Adapter(2, kIfTypeEthernet, "eth0"), Adapter(3, kIfTypeEthernet, "eth1"),
                          Adapter(4, kIfTypeWireless, "wlan0")};
    // Info in another order, one adapter missing, and a duplicate index: the first entry counts.
    snapshot.info = {Info(4, {{Ip("10.0.4.1"), Ip("255.0.0.0")}}),
                     Info(2, {{Ip("10.0.2.1"), Ip("255.0.0.0")}}),
                     Info(4, {{Ip("10.0.4.2"), Ip("255.0.0.0")}})};
    std::vector<NetworkInfo_tag> records;
    EnumNetworkInfo(snapshot, records);
    EXPECT_EQ(Indexes(records), (std::vector<uint32_t>{2, 4}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].ip, Ip("10.0.4.1"));
}

TEST(EnumNetworkInfo, ReplacesWhatTheArrayHeldOnSuccess) {
    AdapterSnapshot_tag snapshot;
    snapshot.addresses = {Adapter(1, kIfTypeLoopback, "lo")};
    snapshot.info = {Info(1)};
    std::vector<NetworkInfo_tag> records{Sentinel(), Sentinel()};
    EnumNetworkInfo(snapshot, records);
    EXPECT_TRUE(records.empty());
}

TEST(EnumNetworkInfo, AFailedFetchOfEitherTableLeavesTheArrayUntouched) {
    AdapterSnapshot_tag noAddresses;
    noAddresses.info = {Info(2)};
    AdapterSnapshot_tag noInfo;
    noInfo.addresses = {Adapter(2, kIfTypeEthernet, "eth0")};
    for (const AdapterSnapshot_tag* snapshot : {&noAddresses, &noInfo}) {
        std::vector<NetworkInfo_tag> records{Sentinel()};
        EnumNetworkInfo(*snapshot, records);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].name, "kept");
    }
}

}  // namespace
