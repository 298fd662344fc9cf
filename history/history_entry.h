#pragma once

#include <cstdint>
#include <string>

// One line of the history: a command sent to a module, or the outcome of an update. Texts as
// shown to people (MAC "00:1A:2B:3C:4D:5E", dotted addresses), UTF-8.
struct HistoryEntry {
    int64_t timeMs = 0;     // UTC, milliseconds since 1970; 0: the store stamps the time of writing
    std::string frontEnd;   // "vemo" or "vemo-cli"; empty: the store's own
    std::string user;       // the account that ran it; empty: the store's own
    std::string interface;  // the local interface the command left through
    std::string mac;
    std::string address;  // the address the module reported
    std::string model;
    std::string action;  // "set-network", "update"
    std::string before;  // what the module had, e.g. "static 192.168.1.10/255.255.255.0 gw ..."
    std::string after;   // what it was sent or given
    std::string result;  // "sent", "updated", "failed", "timeout", "skipped", ...
    std::string imageSha256;  // the image of an update; empty otherwise
    int64_t campaign = 0;     // the campaign the update belonged to; 0: none

    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};
