/*
 * Checks how far the record array's capacity grows as records are added one at a time, and that
 * order is kept and storage released on emptying.
 */
#include <gtest/gtest.h>

#include "ui/device_record_array.h"

namespace {

TEST(DeviceRecordArray, GrowsByAnEighthOfItsCountBetweenFourAnd1024) {
    DeviceRecordArray records;
    const DeviceInfo_tag record;
    const auto capacityAfter = [&](int count) {
        while (records.GetSize() < count) {
            records.Add(record);
        }
        return records.Capacity();
    };
    EXPECT_EQ(capacityAfter(1), 4u);
    EXPECT_EQ(capacityAfter(5), 8u);
    // Capacity steps by 4 up to 32, and 32 / 8 is still 4, giving 36.
    EXPECT_EQ(capacityAfter(33), 36u);
    EXPECT_EQ(capacityAfter(41), 45u);  // 40 / 8
    // The last step was from 154, by 154 / 8 = 19.
    EXPECT_EQ(capacityAfter(160), 173u);
    EXPECT_EQ(capacityAfter(20542), 20542u);
    EXPECT_EQ(capacityAfter(20543), 20542u + 1024u);  // an eighth would be 2567
}

TEST(DeviceRecordArray, KeepsRecordsInOrderAndReleasesStorageWhenEmptied) {
    DeviceRecordArray records;
    DeviceInfo_tag record;
    for (uint8_t i = 0; i < 10; ++i) {
        record.mac[0] = i;
        EXPECT_EQ(records.Add(record), i);
    }
    EXPECT_EQ(records[7].mac[0], 7);
    records.RemoveAll();
    EXPECT_EQ(records.GetSize(), 0);
    EXPECT_EQ(records.Capacity(), 0u);
}

}  // namespace
