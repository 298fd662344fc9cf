#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/history_entry.h"

// One change the watch noticed in the plant, as the command line writes it and the history
// keeps it. Texts UTF-8, addresses dotted, MACs "00:1A:2B:3C:4D:5E".
enum class WatchEventKind {
    kAppeared,        // a record first heard in this watch
    kSilent,          // it missed the cycles a module may miss
    kReturned,        // a silent one answered again
    kAddressChanged,  // its mode, address, mask or gateway
    kNameChanged,
    kVersionChanged,
    kConflict,         // two or more MACs report one static address on one interface
    kConflictCleared,  // ... no longer
    kDrift,            // a planned field differs from what the module shows
    kMissing,          // a planned module is silent, or was never heard
    kUnplanned,        // a module the plan does not list
};

struct WatchEvent {
    WatchEventKind kind = WatchEventKind::kAppeared;
    int64_t timeMs = 0;  // the end of the cycle that saw it, ms since 1970 (UTC)
    std::string interface;
    std::string mac;  // empty for a conflict
    std::string ip;
    std::string name;
    std::string model;
    std::string version;
    std::string field;              // drift: name, ipMode, ip, mask or gateway
    std::string from;               // changes: before; drift: what the plan holds
    std::string to;                 // changes: after; drift: what the module shows
    std::vector<std::string> macs;  // a conflict's MACs, in order
};

// "appeared", "silent", "returned", "address-changed", "name-changed", "version-changed",
// "conflict", "conflict-cleared", "drift", "missing", "unplanned".
const char* WatchEventKey(WatchEventKind kind);
// Something an operator must look at: silent, missing, conflict, drift.
bool IsWatchWarning(WatchEventKind kind);

// What the history keeps of an event: action "watch", the event's key as the result, its before
// and after (a drift's planned and seen value, "field: value"). A conflict is one entry for each
// of its MACs, the others in "after".
std::vector<HistoryEntry> WatchHistoryEntries(const WatchEvent& event);
