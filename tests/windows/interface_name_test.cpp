/*
 * Checks InterfaceName against the real adapters of the machine, so the expected names come from a
 * snapshot and not from constants.
 */
#include <gtest/gtest.h>

#include "platform/net/adapter_snapshot.h"
#include "platform/net/interface_name.h"

namespace {

TEST(InterfaceName, NamesEveryAdapterOfTheSnapshotAndNoUnknownIndex) {
    const AdapterSnapshot_tag snapshot = TakeAdapterSnapshot();
    ASSERT_TRUE(snapshot.addresses.has_value());
    ASSERT_FALSE(snapshot.addresses->empty()) << "not even a loopback adapter";
    for (const AdapterAddresses_tag& adapter : *snapshot.addresses) {
        EXPECT_EQ(InterfaceName(adapter.ifIndex), adapter.friendlyName) << adapter.ifIndex;
    }
    // An index this high is taken to belong to no adapter; the answer is then an empty name.
    EXPECT_EQ(InterfaceName(0x7FFFFFF0u), "");
}

}  // namespace
