#include "protocol/watch/plant_watch.h"

#include <algorithm>

#include "protocol/codec/device_info_text.h"
#include "protocol/plant/plant_records.h"
#include "protocol/set_network_entry.h"

namespace {

std::string NameOf(const DeviceInfo_tag& device) {
    return PlantModuleOf(device, {}).name;
}

bool SameAddressing(const DeviceInfo_tag& a, const DeviceInfo_tag& b) {
    return a.ipMode == b.ipMode && a.ip == b.ip && a.mask == b.mask && a.gateway == b.gateway;
}

uint32_t HostOrder(uint32_t networkOrder) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&networkOrder);
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

bool SameDrift(const PlantChange& a, const PlantChange& b) {
    return a.field == b.field && a.from == b.from;
}

}  // namespace

CPlantWatch::CPlantWatch(uint32_t silentAfter, std::optional<std::vector<PlantRow>> plan)
    : m_silentAfter(std::max<uint32_t>(silentAfter, 1)), m_plan(std::move(plan)) {
    if (!m_plan) {
        return;
    }
    for (size_t i = 0; i < m_plan->size(); ++i) {
        m_rowsByMac[MacNumber((*m_plan)[i].mac)].push_back(static_cast<int>(i));
    }
    m_missingSaid.assign(m_plan->size(), false);
    m_rowHeard.assign(m_plan->size(), false);
}

int CPlantWatch::RowOf(const DeviceInfo_tag& device, const std::string& interface) const {
    const auto found = m_rowsByMac.find(MacNumber(device.mac));
    if (found == m_rowsByMac.end()) {
        return -1;
    }
    for (const int row : found->second) {
        const std::string& planned = (*m_plan)[static_cast<size_t>(row)].interface;
        if (planned.empty() || planned == interface) {
            return row;
        }
    }
    return -1;
}

void CPlantWatch::Answered(size_t record, const DeviceInfo_tag& device,
                           const std::string& interface) {
    if (record >= m_records.size()) {
        m_records.resize(record + 1);
        m_answeredFlag.resize(record + 1, false);
    }
    Watched& watched = m_records[record];
    if (watched.interface.empty()) {
        watched.interface = interface;
        watched.addressSlot = m_addressSlots[interface]++;
        watched.row = m_plan ? RowOf(device, interface) : -1;
    }
    watched.seen = device;
    m_addresses[watched.interface].Update(watched.addressSlot, device);
    m_presence.Answered(record, 0);
    if (!m_answeredFlag[record]) {
        m_answeredFlag[record] = true;
        m_answeredThisCycle.push_back(record);
    }
}

WatchEvent CPlantWatch::EventOf(WatchEventKind kind, const Watched& watched, int64_t nowMs) const {
    const DeviceInfo_tag& device = watched.reported;
    WatchEvent event;
    event.kind = kind;
    event.timeMs = nowMs;
    event.interface = watched.interface;
    event.mac = FormatMac(device.mac);
    event.ip = FormatIp(device.ip);
    event.name = NameOf(device);
    event.model = ModelForHistory(device);
    event.version = FormatVersion(device.version);
    return event;
}

std::vector<WatchEvent> CPlantWatch::CycleCompleted(int64_t nowMs) {
    m_presence.CycleCompleted();
    ++m_completedCycles;
    std::vector<WatchEvent> events;
    for (size_t record = 0; record < m_records.size(); ++record) {
        RecordEvents(record, nowMs, events);
    }
    for (const size_t record : m_answeredThisCycle) {
        m_answeredFlag[record] = false;
    }
    m_answeredThisCycle.clear();
    if (m_plan) {
        MissingEvents(nowMs, events);
    }
    ConflictEvents(nowMs, events);
    return events;
}

bool CPlantWatch::Up(size_t record) const {
    return m_records[record].heard && !m_records[record].silent;
}

void CPlantWatch::RecordEvents(size_t record, int64_t nowMs, std::vector<WatchEvent>& events) {
    Watched& watched = m_records[record];
    if (watched.interface.empty()) {
        return;  // a record index never answered
    }
    const bool answered = m_answeredFlag[record];
    if (!answered) {
        if (watched.heard && !watched.silent && m_presence.MissedCycles(record) >= m_silentAfter) {
            watched.silent = true;
            events.push_back(EventOf(WatchEventKind::kSilent, watched, nowMs));
        }
        return;
    }
    const DeviceInfo_tag& seen = watched.seen;
    if (!watched.heard) {
        watched.heard = true;
        watched.reported = seen;
        events.push_back(EventOf(WatchEventKind::kAppeared, watched, nowMs));
        if (m_plan && watched.row < 0) {
            events.push_back(EventOf(WatchEventKind::kUnplanned, watched, nowMs));
        }
    } else {
        if (watched.silent) {
            watched.silent = false;
            events.push_back(EventOf(WatchEventKind::kReturned, watched, nowMs));
        }
        const DeviceInfo_tag before = watched.reported;
        watched.reported = seen;
        if (!SameAddressing(before, seen)) {
            WatchEvent event = EventOf(WatchEventKind::kAddressChanged, watched, nowMs);
            event.from = AddressingText(before);
            event.to = AddressingText(seen);
            events.push_back(std::move(event));
        }
        if (before.name != seen.name) {
            WatchEvent event = EventOf(WatchEventKind::kNameChanged, watched, nowMs);
            event.from = NameOf(before);
            event.to = event.name;
            events.push_back(std::move(event));
        }
        if (before.version != seen.version) {
            WatchEvent event = EventOf(WatchEventKind::kVersionChanged, watched, nowMs);
            event.from = FormatVersion(before.version);
            event.to = event.version;
            events.push_back(std::move(event));
        }
    }
    if (watched.row >= 0) {
        m_rowHeard[static_cast<size_t>(watched.row)] = true;
        DriftEvents(watched, nowMs, events);
    }
}

void CPlantWatch::DriftEvents(Watched& watched, int64_t nowMs, std::vector<WatchEvent>& events) {
    const PlantRow& row = (*m_plan)[static_cast<size_t>(watched.row)];
    std::vector<PlantChange> drift =
        PlantChanges(row, PlantModuleOf(watched.seen, watched.interface));
    for (const PlantChange& change : drift) {
        const bool said =
            std::any_of(watched.drift.begin(), watched.drift.end(),
                        [&](const PlantChange& old) { return SameDrift(old, change); });
        if (said) {
            continue;
        }
        WatchEvent event = EventOf(WatchEventKind::kDrift, watched, nowMs);
        event.field = PlantFieldKey(change.field);
        event.from = change.to;  // what the file plans
        event.to = change.from;  // what the module shows
        events.push_back(std::move(event));
    }
    watched.drift = std::move(drift);
}

void CPlantWatch::MissingEvents(int64_t nowMs, std::vector<WatchEvent>& events) {
    std::vector<bool> up(m_plan->size(), false);
    for (size_t record = 0; record < m_records.size(); ++record) {
        if (m_records[record].row >= 0 && Up(record)) {
            up[static_cast<size_t>(m_records[record].row)] = true;
        }
    }
    for (size_t row = 0; row < m_plan->size(); ++row) {
        if (up[row]) {
            m_missingSaid[row] = false;
            continue;
        }
        // A planned module never heard gets as many cycles as a heard one to answer.
        const bool due = m_rowHeard[row] || m_completedCycles >= m_silentAfter;
        if (m_missingSaid[row] || !due) {
            continue;
        }
        m_missingSaid[row] = true;
        const PlantRow& planned = (*m_plan)[row];
        WatchEvent event;
        event.kind = WatchEventKind::kMissing;
        event.timeMs = nowMs;
        event.interface = planned.interface;
        event.mac = FormatMac(planned.mac);
        event.ip = FormatIp(planned.ip);
        event.name = planned.name.value_or("");
        events.push_back(std::move(event));
    }
}

void CPlantWatch::ConflictEvents(int64_t nowMs, std::vector<WatchEvent>& events) {
    std::map<ConflictKey, std::vector<std::string>> now;
    for (const Watched& watched : m_records) {
        if (watched.interface.empty()) {
            continue;
        }
        const CListedAddresses& addresses = m_addresses.at(watched.interface);
        if (addresses.InConflict(watched.addressSlot)) {
            now[{watched.interface, HostOrder(watched.seen.ip)}].push_back(
                FormatMac(watched.seen.mac));
        }
    }
    for (auto& [key, macs] : now) {
        std::sort(macs.begin(), macs.end());
        macs.erase(std::unique(macs.begin(), macs.end()), macs.end());
    }
    const auto event = [&](WatchEventKind kind, const ConflictKey& key,
                           const std::vector<std::string>& macs) {
        WatchEvent conflict;
        conflict.kind = kind;
        conflict.timeMs = nowMs;
        conflict.interface = key.interface;
        const uint32_t ip = key.ipHostOrder;
        conflict.ip = std::to_string(ip >> 24) + '.' + std::to_string(ip >> 16 & 0xff) + '.' +
                      std::to_string(ip >> 8 & 0xff) + '.' + std::to_string(ip & 0xff);
        conflict.macs = macs;
        events.push_back(std::move(conflict));
    };
    for (const auto& [key, macs] : now) {
        const auto said = m_conflictsSaid.find(key);
        if (said == m_conflictsSaid.end() || said->second != macs) {
            event(WatchEventKind::kConflict, key, macs);
        }
    }
    for (const auto& [key, macs] : m_conflictsSaid) {
        if (!now.contains(key)) {
            event(WatchEventKind::kConflictCleared, key, macs);
        }
    }
    m_conflictsSaid = std::move(now);
}

void CPlantWatch::ForEachModule(const std::function<void(const Module&)>& visit) const {
    for (size_t record = 0; record < m_records.size(); ++record) {
        const Watched& watched = m_records[record];
        if (watched.heard) {
            visit({&watched.reported, &watched.interface, &watched.reported.mac, Up(record),
                   &watched.drift});
        }
    }
    if (!m_plan) {
        return;
    }
    static const std::vector<PlantChange> kNoDrift;
    for (size_t row = 0; row < m_plan->size(); ++row) {
        if (!m_rowHeard[row]) {
            const PlantRow& planned = (*m_plan)[row];
            visit({nullptr, &planned.interface, &planned.mac, false, &kNoDrift});
        }
    }
}

size_t CPlantWatch::ConflictCount() const {
    size_t count = 0;
    for (const auto& [interface, addresses] : m_addresses) {
        count += addresses.ConflictCount();
    }
    return count;
}
