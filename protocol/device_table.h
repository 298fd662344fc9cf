#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
    static constexpr uint64_t kEmpty = 0;

    static uint64_t HashOf(const CDeviceSocket* socket, const std::array<uint8_t, 6>& mac);
    // The slot that holds the identity's record, or the empty one where it would go.
    size_t SlotOf(const CDeviceSocket* socket, const std::array<uint8_t, 6>& mac) const;
    static size_t RecordIn(uint64_t slot);
    uint64_t SlotFor(size_t record) const;
    void Grow();

    std::vector<DeviceInfo_tag> m_records;
    // Where each identity is stored: open addressing on a power-of-two table at most half full,
    // each slot the identity's hash in its high half (so that a probe reads no other record) and
    // record + 1 in its low half (kEmpty: none). Growing it is one pass over the records in
    // order, short even at a hundred thousand.
    std::vector<uint64_t> m_slots;
};
