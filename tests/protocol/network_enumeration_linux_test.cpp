#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#include "protocol/network_info.h"

// The enumeration over the real Linux adapter snapshot, in a network namespace of its own.

namespace {

const NetworkInfo_tag* FindRecord(const std::vector<NetworkInfo_tag>& records, const char* name) {
    const auto found = std::find_if(records.begin(), records.end(),
                                    [name](const NetworkInfo_tag& r) { return r.name == name; });
    return found == records.end() ? nullptr : &*found;
}

bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Builds links in a network namespace of the calling thread only (a network namespace belongs to
// the thread), takes the snapshot there and enumerates it.
std::vector<NetworkInfo_tag> EnumerateInFreshNamespace(bool& built) {
    std::vector<NetworkInfo_tag> records;
    std::thread worker([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            return;
        }
        built = Run("ip link set lo up") && Run("ip link add vl0 type veth peer name vl1") &&
                Run("ip link set vl0 up") &&
                Run("ip addr add 10.200.0.1/24 dev vl0 valid_lft 300 preferred_lft 300") &&
                Run("ip addr add 10.200.0.9/24 dev vl0") &&
                Run("ip addr add 10.201.0.1/16 dev vl1") &&
                Run("ip route add default via 10.200.0.254 dev vl0") &&
                Run("ip link add br0 type bridge") &&
                Run("ip link add vp0 type veth peer name vp1") && Run("ip link set vp0 master br0");
        if (built) {
            EnumNetworkInfo(records);
        }
    });
    worker.join();
    return records;
}

TEST(EnumNetworkInfoLinux, VethDownLinksDynamicAddressesAndBridgePortsInANamespace) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a network namespace with veth links";
    }
    bool built = false;
    const std::vector<NetworkInfo_tag> records = EnumerateInFreshNamespace(built);
    ASSERT_TRUE(built) << "could not build the links (is iproute2 installed?)";

    EXPECT_EQ(FindRecord(records, "lo"), nullptr);
    EXPECT_EQ(FindRecord(records, "vp0"), nullptr) << "a bridge port carries no IPv4 of its own";
    EXPECT_NE(FindRecord(records, "br0"), nullptr);
    EXPECT_NE(FindRecord(records, "vp1"), nullptr);

    const NetworkInfo_tag* vl0 = FindRecord(records, "vl0");
    ASSERT_NE(vl0, nullptr);
    EXPECT_EQ(vl0->ip, inet_addr("10.200.0.1"));
    EXPECT_EQ(vl0->mask, inet_addr("255.255.255.0"));
    EXPECT_EQ(vl0->gateway, inet_addr("10.200.0.254"));
    EXPECT_EQ(vl0->dhcp, 1) << "an address with a finite lifetime was leased";
    EXPECT_EQ(vl0->operStatus, kOperLowerLayerDown) << "up, but its peer is down";

    const NetworkInfo_tag* vl1 = FindRecord(records, "vl1");
    ASSERT_NE(vl1, nullptr);
    EXPECT_EQ(vl1->ip, inet_addr("10.201.0.1"));
    EXPECT_EQ(vl1->mask, inet_addr("255.255.0.0"));
    EXPECT_EQ(vl1->gateway, 0u);
    EXPECT_EQ(vl1->dhcp, 0);
    EXPECT_EQ(vl1->operStatus, kOperDown);

    // The records follow the kernel's link order, which is by index.
    EXPECT_TRUE(std::is_sorted(
        records.begin(), records.end(),
        [](const NetworkInfo_tag& a, const NetworkInfo_tag& b) { return a.ifIndex < b.ifIndex; }));
}

}  // namespace
