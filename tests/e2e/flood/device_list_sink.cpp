#include "tests/e2e/flood/device_list_sink.h"

#include <chrono>

void DeviceListSink::AddDevice(const DeviceInfo_tag& device) {
    ++additions;
    const Key key{device.socket, device.mac};
    seen[phase].insert(key);
    auto [row, inserted] = rows.try_emplace(key, device);
    if (inserted) {
        lastNewRowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    } else {
        rewrites += row->second == device ? 0 : 1;
        row->second = device;
    }
}

std::vector<DeviceInfo_tag> DeviceListSink::Records() const {
    std::vector<DeviceInfo_tag> records;
    for (const auto& [key, record] : rows) {
        records.push_back(record);
    }
    return records;
}
