#include "tests/e2e/flood/device_list_sink.h"

void DeviceListSink::AddDevice(const DeviceInfo_tag& device) {
    ++additions;
    auto [row, inserted] = rows.try_emplace(Key{device.socket, device.mac}, Row{device, phase});
    if (!inserted) {
        rewrites += row->second.record == device ? 0 : 1;
        row->second = {device, phase};
    }
}

std::vector<DeviceInfo_tag> DeviceListSink::Records() const {
    std::vector<DeviceInfo_tag> records;
    for (const auto& [key, row] : rows) {
        records.push_back(row.record);
    }
    return records;
}

size_t DeviceListSink::CountSeenInPhase(int wanted) const {
    size_t count = 0;
    for (const auto& [key, row] : rows) {
        count += row.lastPhase == wanted ? 1 : 0;
    }
    return count;
}
