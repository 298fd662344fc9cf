#include "protocol/listed_addresses.h"

#include "protocol/address_mode_rules.h"

uint64_t MacNumber(const std::array<uint8_t, 6>& mac) {
    uint64_t number = 0;
    for (const uint8_t byte : mac) {
        number = number << 8 | byte;
    }
    return number;
}

size_t CListedAddresses::GroupKeyHash::operator()(const GroupKey& key) const {
    return std::hash<uint64_t>()(reinterpret_cast<uintptr_t>(key.socket) * 0x9E3779B97F4A7C15ull ^
                                 key.ip);
}

size_t CListedAddresses::FixedKeyHash::operator()(const FixedKey& key) const {
    return GroupKeyHash()(key.group) ^ std::hash<uint64_t>()(key.mac * 0x9E3779B97F4A7C15ull);
}

std::vector<size_t> CListedAddresses::Update(size_t record, const DeviceInfo_tag& device) {
    if (record >= m_entries.size()) {
        m_entries.resize(record + 1);
    }
    Entry& entry = m_entries[record];
    const bool fixed = device.ipMode != kAddressModeDhcp;
    const uint64_t mac = MacNumber(device.mac);
    std::vector<size_t> changed;
    if (entry.ip == device.ip && entry.fixed == fixed && entry.mac == mac &&
        entry.socket == device.socket) {
        return changed;
    }
    Leave(record, changed);
    entry.socket = device.socket;
    entry.ip = device.ip;
    entry.fixed = fixed;
    entry.mac = mac;
    Join(record, changed);
    return changed;
}

void CListedAddresses::Clear() {
    std::vector<Entry>().swap(m_entries);
    m_groups.clear();
    m_fixedRowsOfMac.clear();
    m_conflictRows = 0;
}

void CListedAddresses::AddFixedMembers(const Group& group, const std::vector<Entry>& entries,
                                       std::vector<size_t>& changed) {
    for (const uint32_t member : group.members) {
        if (entries[member].fixed) {
            changed.push_back(member);
        }
    }
}

void CListedAddresses::Leave(size_t record, std::vector<size_t>& changed) {
    const Entry entry = m_entries[record];
    if (entry.ip == 0) {
        return;
    }
    const auto found = m_groups.find({entry.socket, entry.ip});
    Group& group = found->second;
    const bool wasConflicting = group.Conflicting();
    const uint32_t last = group.members.back();
    group.members[entry.position] = last;
    m_entries[last].position = entry.position;
    group.members.pop_back();
    if (entry.fixed) {
        --group.fixedRows;
        const auto rows = m_fixedRowsOfMac.find({{entry.socket, entry.ip}, entry.mac});
        if (--rows->second == 0) {
            m_fixedRowsOfMac.erase(rows);
            --group.fixedMacs;
        }
    }
    if (wasConflicting) {
        m_conflictRows -= group.fixedRows + (entry.fixed ? 1 : 0);
        if (group.Conflicting()) {
            m_conflictRows += group.fixedRows;
            if (entry.fixed) {
                changed.push_back(record);
            }
        } else {
            AddFixedMembers(group, m_entries, changed);
            if (entry.fixed) {
                changed.push_back(record);
            }
        }
    }
    if (group.members.empty()) {
        m_groups.erase(found);
    }
    m_entries[record].ip = 0;
}

void CListedAddresses::Join(size_t record, std::vector<size_t>& changed) {
    Entry& entry = m_entries[record];
    if (entry.ip == 0) {
        return;
    }
    Group& group = m_groups[{entry.socket, entry.ip}];
    const bool wasConflicting = group.Conflicting();
    entry.position = static_cast<uint32_t>(group.members.size());
    group.members.push_back(static_cast<uint32_t>(record));
    if (!entry.fixed) {
        return;
    }
    ++group.fixedRows;
    if (m_fixedRowsOfMac[{{entry.socket, entry.ip}, entry.mac}]++ == 0) {
        ++group.fixedMacs;
    }
    if (wasConflicting) {
        ++m_conflictRows;
        changed.push_back(record);
    } else if (group.Conflicting()) {
        m_conflictRows += group.fixedRows;
        AddFixedMembers(group, m_entries, changed);
    }
}

bool CListedAddresses::InConflict(size_t record) const {
    if (record >= m_entries.size() || m_entries[record].ip == 0 || !m_entries[record].fixed) {
        return false;
    }
    return m_groups.at({m_entries[record].socket, m_entries[record].ip}).Conflicting();
}

std::vector<size_t> CListedAddresses::UsersOf(const CDeviceSocket* socket, uint32_t ip,
                                              const std::array<uint8_t, 6>& except,
                                              size_t limit) const {
    std::vector<size_t> users;
    const auto found = m_groups.find({socket, ip});
    if (ip == 0 || found == m_groups.end()) {
        return users;
    }
    const uint64_t mac = MacNumber(except);
    for (const uint32_t member : found->second.members) {
        if (users.size() >= limit) {
            break;
        }
        if (m_entries[member].mac != mac) {
            users.push_back(member);
        }
    }
    return users;
}

std::vector<size_t> CListedAddresses::ConflictPartners(size_t record, size_t limit) const {
    std::vector<size_t> partners;
    if (!InConflict(record)) {
        return partners;
    }
    const Entry& entry = m_entries[record];
    for (const uint32_t member : m_groups.at({entry.socket, entry.ip}).members) {
        if (partners.size() >= limit) {
            break;
        }
        if (m_entries[member].fixed && m_entries[member].mac != entry.mac) {
            partners.push_back(member);
        }
    }
    return partners;
}
