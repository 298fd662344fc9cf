#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "protocol/codec/device_info.h"
#include "protocol/device_sink.h"
#include "protocol/device_table.h"

// Takes the main window's place as the sink of device sockets: merges records in the device
// table as the window does, notes when the last new device was listed, and remembers in which
// phases of the test each device answered. A record that arrives for a device already listed but
// with other contents is counted as a rewrite.
class DeviceListSink : public IDeviceSink {
public:
    DeviceListSink() = default;
    DeviceListSink(const DeviceListSink&) = delete;
    DeviceListSink& operator=(const DeviceListSink&) = delete;

    void AddDevice(const DeviceInfo_tag& device) override;

    using Key = std::pair<const CDeviceSocket*, std::array<uint8_t, 6>>;

    size_t Count() const { return table.Count(); }
    std::vector<DeviceInfo_tag> Records() const;  // in key order
    // The devices that answered at least once while phase had that value.
    const std::set<Key>& SeenInPhase(int phase) { return seen[phase]; }

    CDeviceTable table;
    std::map<int, std::set<Key>> seen;
    int phase = 0;
    uint64_t additions = 0;  // every AddDevice call
    uint64_t rewrites = 0;
    int64_t lastNewRowNs = 0;  // steady clock, since its epoch
};
