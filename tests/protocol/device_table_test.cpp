#include <gtest/gtest.h>

#include "protocol/device_table.h"
#include "tests/protocol/device_socket_fixture.h"

namespace {

CDeviceSocket* const kFirst = reinterpret_cast<CDeviceSocket*>(0x10);
CDeviceSocket* const kSecond = reinterpret_cast<CDeviceSocket*>(0x20);

DeviceInfo_tag On(CDeviceSocket* socket, uint16_t number) {
    DeviceInfo_tag device = SampleDevice(number);
    device.socket = socket;
    return device;
}

TEST(CDeviceTable, MergesBySocketAndMacInOrderOfFirstDiscovery) {
    CDeviceTable table;
    EXPECT_EQ(table.AddOrUpdate(On(kFirst, 1)), 0);
    EXPECT_EQ(table.AddOrUpdate(On(kFirst, 2)), 1);
    EXPECT_EQ(table.AddOrUpdate(On(kSecond, 1)), 2) << "the same MAC on another socket";
    EXPECT_EQ(table.AddOrUpdate(On(kFirst, 1)), -1) << "an identical answer changes nothing";

    DeviceInfo_tag moved = On(kFirst, 2);
    moved.ip = inet_addr("192.168.1.200");
    EXPECT_EQ(table.AddOrUpdate(moved), 1);
    EXPECT_EQ(table[1].ip, moved.ip);
    ASSERT_EQ(table.Count(), 3u);

    DeviceInfo_tag hidden = On(kFirst, 2);
    hidden.ip = moved.ip;
    hidden.name[15] = 'x';  // a byte after the name's terminating zero
    EXPECT_EQ(table.AddOrUpdate(hidden), 1) << "records are compared byte for byte";
}

TEST(CDeviceTable, EveryRecordIsFoundAgainAfterTheIndexGrew) {
    CDeviceTable table;
    constexpr uint16_t kPerSocket = 3000;
    for (uint16_t i = 0; i < kPerSocket; ++i) {
        ASSERT_EQ(table.AddOrUpdate(On(kFirst, i)), 2 * i);
        ASSERT_EQ(table.AddOrUpdate(On(kSecond, i)), 2 * i + 1);
    }
    for (uint16_t i = 0; i < kPerSocket; ++i) {
        EXPECT_EQ(table.AddOrUpdate(On(kSecond, i)), -1);
        const DeviceInfo_tag* found = table.Find(kFirst, On(kFirst, i).mac);
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(found - table.Records().data(), 2 * i);
    }
    EXPECT_EQ(table.Find(kFirst, On(kFirst, kPerSocket).mac), nullptr);
    EXPECT_EQ(CDeviceTable().Find(kFirst, On(kFirst, 1).mac), nullptr) << "an empty table";
}

TEST(CDeviceTable, RemoveAllStartsTheNumberingAgain) {
    CDeviceTable table;
    for (uint16_t i = 0; i < 100; ++i) {
        table.AddOrUpdate(On(kFirst, i));
    }
    table.RemoveAll();
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(table.AddOrUpdate(On(kFirst, 50)), 0);
    EXPECT_EQ(table.AddOrUpdate(On(kFirst, 50)), -1);
}

}  // namespace
