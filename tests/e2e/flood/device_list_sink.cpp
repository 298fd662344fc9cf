/*
 * Merges each record into the device table and sorts it by effect: a grown table stamps the time,
 * a non-negative result without growth counts as a rewrite, and a negative one does neither.
 */
#include "tests/e2e/flood/device_list_sink.h"

#include <algorithm>
#include <chrono>
#include <tuple>

void DeviceListSink::AddDevice(const DeviceInfo_tag& device) {
    ++additions;
    seen[phase].insert(Key{device.socket, device.mac});
    const size_t before = table.Count();
    const int changed = table.AddOrUpdate(device);
    if (table.Count() > before) {
        lastNewRowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    } else if (changed >= 0) {
        ++rewrites;
    }
}

std::vector<DeviceInfo_tag> DeviceListSink::Records() const {
    std::vector<DeviceInfo_tag> records = table.Records();
    // The first sort key is the socket's pointer, not its interface.
    std::sort(records.begin(), records.end(), [](const DeviceInfo_tag& a, const DeviceInfo_tag& b) {
        return std::tie(a.socket, a.mac) < std::tie(b.socket, b.mac);
    });
    return records;
}
