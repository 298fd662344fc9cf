#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "protocol/codec/device_info.h"

// The stored device records in order of first discovery, one per (socket, MAC): the one merge
// rule of the main window, vemo-cli and the tests, so that all of them merge replies the same way.
// A merge costs the same with ten records or a hundred thousand.
class CDeviceTable {
public:
    // Adds a record for a new (socket, MAC) or replaces the stored one when any byte differs.
    // Answers the index of the record that is new or changed, or -1 when an identical record is
    // already stored.
    int AddOrUpdate(const DeviceInfo_tag& device);
    void RemoveAll();  // and releases the storage

    size_t Count() const { return m_records.size(); }
    const DeviceInfo_tag& operator[](size_t i) const { return m_records[i]; }
    const std::vector<DeviceInfo_tag>& Records() const { return m_records; }
    // The stored record of the MAC as seen through the socket; null when there is none.
    const DeviceInfo_tag* Find(const CDeviceSocket* socket,
                               const std::array<uint8_t, 6>& mac) const;

private:
    struct Identity {
        const CDeviceSocket* socket;
        uint64_t mac;
        friend bool operator==(const Identity&, const Identity&) = default;
    };
    struct IdentityHash {
        size_t operator()(const Identity& identity) const;
    };
    static Identity IdentityOf(const CDeviceSocket* socket, const std::array<uint8_t, 6>& mac);

    std::vector<DeviceInfo_tag> m_records;
    // Where each identity is stored, so that a burst of thousands of answers stays linear.
    std::unordered_map<Identity, size_t, IdentityHash> m_index;
};
