#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "protocol/codec/device_info.h"
#include "protocol/device_presence.h"
#include "protocol/listed_addresses.h"
#include "protocol/plant/plant_file.h"
#include "protocol/plant/plant_plan.h"
#include "protocol/watch/watch_event.h"

// The plant over time: the device table's records, answer by answer, turned into one event per
// change at the end of each completed scan cycle. Whatever happens within a cycle is compared
// with what was last said, so a record that changes and changes back says nothing, and one that
// misses fewer cycles than `silentAfter` stays up. Pure: no sockets, no clock; a cycle costs
// the same per record with ten records or a hundred thousand.
class CPlantWatch {
public:
    // `plan`: the plant file's rows, when the plant is watched against one.
    CPlantWatch(uint32_t silentAfter, std::optional<std::vector<PlantRow>> plan);

    // An answer of a record of the device table (new, changed or the same as before), heard on
    // the named interface.
    void Answered(size_t record, const DeviceInfo_tag& device, const std::string& interface);
    // The events of the cycle that ended at nowMs, in record order, then the plan's missing
    // rows in file order, then conflicts by interface and address.
    std::vector<WatchEvent> CycleCompleted(int64_t nowMs);

    // What the last completed cycle left, for the metrics.
    struct Module {
        const DeviceInfo_tag* device = nullptr;  // as last said; null for one never heard
        const std::string* interface = nullptr;  // empty for a planned one that names none
        const std::array<uint8_t, 6>* mac = nullptr;
        bool up = false;
        const std::vector<PlantChange>* drift = nullptr;  // planned fields it does not show
    };
    // Every record heard, then the planned modules never heard, in file order.
    void ForEachModule(const std::function<void(const Module&)>& visit) const;
    size_t RecordCount() const { return m_records.size(); }
    size_t ConflictCount() const;  // records sharing a static address with another MAC

private:
    struct Watched {
        DeviceInfo_tag seen{};      // as the last answer had it
        DeviceInfo_tag reported{};  // as the last events said it
        std::string interface;
        bool heard = false;  // reported at least once
        bool silent = false;
        int row = -1;  // the plant file's row naming it; -1 for none
        std::vector<PlantChange> drift;
        size_t addressSlot = 0;  // its place in its interface's listed addresses
    };
    struct ConflictKey {
        std::string interface;
        uint32_t ipHostOrder = 0;
        friend auto operator<=>(const ConflictKey&, const ConflictKey&) = default;
    };

    void RecordEvents(size_t record, int64_t nowMs, std::vector<WatchEvent>& events);
    void DriftEvents(Watched& watched, int64_t nowMs, std::vector<WatchEvent>& events);
    void MissingEvents(int64_t nowMs, std::vector<WatchEvent>& events);
    void ConflictEvents(int64_t nowMs, std::vector<WatchEvent>& events);
    int RowOf(const DeviceInfo_tag& device, const std::string& interface) const;
    bool Up(size_t record) const;
    WatchEvent EventOf(WatchEventKind kind, const Watched& watched, int64_t nowMs) const;

    uint32_t m_silentAfter;
    std::optional<std::vector<PlantRow>> m_plan;
    std::unordered_map<uint64_t, std::vector<int>> m_rowsByMac;
    std::vector<bool> m_missingSaid;  // per row
    std::vector<bool> m_rowHeard;     // per row: a record of it was ever heard
    uint32_t m_completedCycles = 0;
    std::vector<Watched> m_records;
    std::vector<size_t> m_answeredThisCycle;  // records, each once
    std::vector<bool> m_answeredFlag;
    CDevicePresence m_presence;
    // Conflicts count per interface: one listed-addresses set for each.
    std::unordered_map<std::string, CListedAddresses> m_addresses;
    std::unordered_map<std::string, size_t> m_addressSlots;  // per interface: slots used
    std::map<ConflictKey, std::vector<std::string>> m_conflictsSaid;
};
