#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/net/adapter_snapshot.h"

namespace {

const AdapterAddresses_tag* FindAdapter(const AdapterSnapshot_tag& snapshot, const char* name) {
    for (const auto& adapter : *snapshot.addresses) {
        if (adapter.friendlyName == name) {
            return &adapter;
        }
    }
    return nullptr;
}

TEST(AdapterSnapshotLinux, ListsLoopbackAsLoopbackWithItsAddress) {
    const AdapterSnapshot_tag snapshot = TakeAdapterSnapshot();
    ASSERT_TRUE(snapshot.addresses && snapshot.info);
    const AdapterAddresses_tag* lo = FindAdapter(snapshot, "lo");
    ASSERT_NE(lo, nullptr);
    EXPECT_EQ(lo->ifType, kIfTypeLoopback);
    const auto info =
        std::find_if(snapshot.info->begin(), snapshot.info->end(),
                     [&](const AdapterInfo_tag& i) { return i.index == lo->ifIndex; });
    ASSERT_NE(info, snapshot.info->end());
    ASSERT_FALSE(info->ipAddressList.empty());
    EXPECT_EQ(info->ipAddressList[0].address, inet_addr("127.0.0.1"));
    EXPECT_EQ(info->ipAddressList[0].mask, inet_addr("255.0.0.0"));
}

}  // namespace
