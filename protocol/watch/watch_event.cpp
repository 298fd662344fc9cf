#include "protocol/watch/watch_event.h"

const char* WatchEventKey(WatchEventKind kind) {
    switch (kind) {
        case WatchEventKind::kAppeared:
            return "appeared";
        case WatchEventKind::kSilent:
            return "silent";
        case WatchEventKind::kReturned:
            return "returned";
        case WatchEventKind::kAddressChanged:
            return "address-changed";
        case WatchEventKind::kNameChanged:
            return "name-changed";
        case WatchEventKind::kVersionChanged:
            return "version-changed";
        case WatchEventKind::kConflict:
            return "conflict";
        case WatchEventKind::kConflictCleared:
            return "conflict-cleared";
        case WatchEventKind::kDrift:
            return "drift";
        case WatchEventKind::kMissing:
            return "missing";
        case WatchEventKind::kUnplanned:
            return "unplanned";
    }
    return "";
}

bool IsWatchWarning(WatchEventKind kind) {
    return kind == WatchEventKind::kSilent || kind == WatchEventKind::kMissing ||
           kind == WatchEventKind::kConflict || kind == WatchEventKind::kDrift;
}

std::vector<HistoryEntry> WatchHistoryEntries(const WatchEvent& event) {
    HistoryEntry entry;
    entry.timeMs = event.timeMs;
    entry.interface = event.interface;
    entry.mac = event.mac;
    entry.address = event.ip;
    entry.model = event.model;
    entry.action = "watch";
    entry.result = WatchEventKey(event.kind);
    const bool drift = event.kind == WatchEventKind::kDrift;
    entry.before = drift ? event.field + ": " + event.from : event.from;
    entry.after = drift ? event.field + ": " + event.to : event.to;
    if (event.macs.empty()) {
        return {entry};
    }
    std::vector<HistoryEntry> entries;
    for (const std::string& mac : event.macs) {
        entry.mac = mac;
        entry.after.clear();
        for (const std::string& other : event.macs) {
            if (other != mac) {
                entry.after += (entry.after.empty() ? "" : " ") + other;
            }
        }
        entries.push_back(entry);
    }
    return entries;
}
