#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "protocol/codec/device_info.h"

// Which listed records report which address, kept up to date one record at a time, so that an
// answer costs the same with ten rows or a hundred thousand. Two or more modules (different MACs)
// reporting one static address on one interface are in conflict: behind two network cards, one
// address is two separate networks.
class CListedAddresses {
public:
    // The record's address or mode as it is stored now (a new record, or a changed one). Answers
    // the records whose conflict mark changed, the record itself included when it did.
    std::vector<size_t> Update(size_t record, const DeviceInfo_tag& device);
    void Clear();

    bool InConflict(size_t record) const;
    size_t ConflictCount() const { return m_conflictRows; }
    // The records other than the given MAC's that report the address (network order) on the
    // socket, in the order they came to report it; at most limit of them.
    std::vector<size_t> UsersOf(const CDeviceSocket* socket, uint32_t ip,
                                const std::array<uint8_t, 6>& except, size_t limit) const;
    // The records that share the record's static address with another MAC.
    std::vector<size_t> ConflictPartners(size_t record, size_t limit) const;

private:
    // One address on one interface.
    struct GroupKey {
        const CDeviceSocket* socket;
        uint32_t ip;
        friend bool operator==(const GroupKey&, const GroupKey&) = default;
    };
    struct GroupKeyHash {
        size_t operator()(const GroupKey& key) const;
    };
    struct Entry {
        const CDeviceSocket* socket = nullptr;
        uint32_t ip = 0;  // 0: in no group
        uint64_t mac = 0;
        bool fixed = false;
        uint32_t position = 0;  // in its group's members
    };
    struct Group {
        std::vector<uint32_t> members;
        uint32_t fixedRows = 0;
        uint32_t fixedMacs = 0;  // distinct MACs among the fixed rows
        bool Conflicting() const { return fixedMacs >= 2; }
    };
    struct FixedKey {
        GroupKey group;
        uint64_t mac;
        friend bool operator==(const FixedKey&, const FixedKey&) = default;
    };
    struct FixedKeyHash {
        size_t operator()(const FixedKey& key) const;
    };

    void Leave(size_t record, std::vector<size_t>& changed);
    void Join(size_t record, std::vector<size_t>& changed);
    static void AddFixedMembers(const Group& group, const std::vector<Entry>& entries,
                                std::vector<size_t>& changed);

    std::vector<Entry> m_entries;  // one per record
    std::unordered_map<GroupKey, Group, GroupKeyHash> m_groups;
    std::unordered_map<FixedKey, uint32_t, FixedKeyHash> m_fixedRowsOfMac;
    size_t m_conflictRows = 0;
};

// The MAC as one number, the first byte highest.
uint64_t MacNumber(const std::array<uint8_t, 6>& mac);
