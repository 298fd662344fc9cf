#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "protocol/codec/device_info.h"
#include "protocol/device_sink.h"

// Stands in for the main window's list: merges records by (socket, MAC) as the list does, and
// remembers in which phase of the test each device last answered. A record that arrives for a
// device already listed but with other contents is counted as a rewrite.
class DeviceListSink : public IDeviceSink {
public:
    DeviceListSink() { SetDeviceSink(this); }
    ~DeviceListSink() override { SetDeviceSink(nullptr); }
    DeviceListSink(const DeviceListSink&) = delete;
    DeviceListSink& operator=(const DeviceListSink&) = delete;

    void AddDevice(const DeviceInfo_tag& device) override;

    struct Row {
        DeviceInfo_tag record;
        int lastPhase = 0;
    };
    using Key = std::pair<const CDeviceSocket*, std::array<uint8_t, 6>>;

    std::vector<DeviceInfo_tag> Records() const;  // in key order
    size_t CountSeenInPhase(int phase) const;

    std::map<Key, Row> rows;
    int phase = 0;
    uint64_t additions = 0;  // every AddDevice call
    uint64_t rewrites = 0;
};
