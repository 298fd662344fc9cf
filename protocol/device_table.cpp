#include "protocol/device_table.h"

#include <functional>

#include "protocol/codec/mac_key.h"

size_t CDeviceTable::IdentityHash::operator()(const Identity& identity) const {
    return std::hash<uint64_t>{}(identity.mac) ^
           (std::hash<const void*>{}(identity.socket) * 0x9E3779B97F4A7C15ull);
}

CDeviceTable::Identity CDeviceTable::IdentityOf(const CDeviceSocket* socket,
                                                const std::array<uint8_t, 6>& mac) {
    return {socket, MacKey(mac)};
}

const DeviceInfo_tag* CDeviceTable::Find(const CDeviceSocket* socket,
                                         const std::array<uint8_t, 6>& mac) const {
    const auto found = m_index.find(IdentityOf(socket, mac));
    return found == m_index.end() ? nullptr : &m_records[found->second];
}

int CDeviceTable::AddOrUpdate(const DeviceInfo_tag& device) {
    const auto [slot, added] =
        m_index.try_emplace(IdentityOf(device.socket, device.mac), m_records.size());
    const size_t i = slot->second;
    if (added) {
        m_records.push_back(device);
    } else if (m_records[i] == device) {
        return -1;
    } else {
        m_records[i] = device;
    }
    return static_cast<int>(i);
}

void CDeviceTable::RemoveAll() {
    std::vector<DeviceInfo_tag>().swap(m_records);
    std::unordered_map<Identity, size_t, IdentityHash>().swap(m_index);
}
