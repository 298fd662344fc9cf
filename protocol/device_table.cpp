#include "protocol/device_table.h"

#include "protocol/codec/mac_key.h"

namespace {

constexpr size_t kFirstSlots = 64;

}  // namespace

uint64_t CDeviceTable::HashOf(const CDeviceSocket* socket, const std::array<uint8_t, 6>& mac) {
    // splitmix64's finaliser: the MACs of one vendor differ only in their last bytes.
    uint64_t x = MacKey(mac) ^ (reinterpret_cast<uintptr_t>(socket) * 0x9E3779B97F4A7C15ull);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

size_t CDeviceTable::SlotOf(const CDeviceSocket* socket, const std::array<uint8_t, 6>& mac) const {
    const uint64_t hash = HashOf(socket, mac);
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = static_cast<size_t>(hash) & mask;; slot = (slot + 1) & mask) {
        const uint64_t held = m_slots[slot];
        if (held == kEmpty) {
            return slot;
        }
        if ((held >> 32) == (hash >> 32)) {
            const DeviceInfo_tag& record = m_records[RecordIn(held)];
            if (record.socket == socket && record.mac == mac) {
                return slot;
            }
        }
    }
}

size_t CDeviceTable::RecordIn(uint64_t slot) {
    return static_cast<size_t>(slot & 0xFFFFFFFFu) - 1;
}

uint64_t CDeviceTable::SlotFor(size_t record) const {
    const DeviceInfo_tag& device = m_records[record];
    return (HashOf(device.socket, device.mac) & 0xFFFFFFFF00000000ull) | (record + 1);
}

void CDeviceTable::Grow() {
    std::vector<uint64_t>(m_slots.empty() ? kFirstSlots : m_slots.size() * 2, kEmpty).swap(m_slots);
    for (size_t i = 0; i < m_records.size(); ++i) {
        m_slots[SlotOf(m_records[i].socket, m_records[i].mac)] = SlotFor(i);
    }
}

const DeviceInfo_tag* CDeviceTable::Find(const CDeviceSocket* socket,
                                         const std::array<uint8_t, 6>& mac) const {
    if (m_slots.empty()) {
        return nullptr;
    }
    const uint64_t held = m_slots[SlotOf(socket, mac)];
    return held == kEmpty ? nullptr : &m_records[RecordIn(held)];
}

int CDeviceTable::AddOrUpdate(const DeviceInfo_tag& device) {
    if ((m_records.size() + 1) * 2 > m_slots.size()) {
        Grow();
    }
    const size_t slot = SlotOf(device.socket, device.mac);
    if (m_slots[slot] == kEmpty) {
        m_records.push_back(device);
        m_slots[slot] = SlotFor(m_records.size() - 1);
        return static_cast<int>(m_records.size() - 1);
    }
    const size_t i = RecordIn(m_slots[slot]);
    if (m_records[i] == device) {
        return -1;
    }
    m_records[i] = device;
    return static_cast<int>(i);
}

void CDeviceTable::RemoveAll() {
    std::vector<DeviceInfo_tag>().swap(m_records);
    std::vector<uint64_t>().swap(m_slots);
}
