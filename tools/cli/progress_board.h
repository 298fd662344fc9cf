#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "firmware/service_status_sink.h"

// Follows every device that fetches from the firmware service, one entry per requester (address
// and port), and shows their progress at a pace a person can read: on a terminal one line per
// device redrawn in place; otherwise a line per device at most once a second, and one when it
// completes. The service's own per-datagram lines are not printed.
class CProgressBoard : public IServiceStatusSink {
public:
    using Clock = std::chrono::steady_clock;
    // The name shown for a requester; the board's default is "a.b.c.d:port".
    using Labeller = std::function<std::string(uint32_t ip, uint16_t port)>;

    struct Entry {
        uint32_t ip = 0;  // network byte order
        uint16_t port = 0;
        uint32_t percent = 0;
        bool complete = false;  // asked past the end of the data
        bool changed = false;   // since it was last shown
    };

    CProgressBoard(FILE* out, bool redrawInPlace, Labeller labeller = {});
    CProgressBoard(const CProgressBoard&) = delete;
    CProgressBoard& operator=(const CProgressBoard&) = delete;

    void ShowServiceStatus(std::string_view utf8Line) override;
    void OnDeviceProgress(uint32_t ip, uint16_t port, uint32_t percent) override;

    // Shows what changed since the last call; the command calls it about once a second (a
    // terminal board more often). A plain board shows completions at once, without waiting.
    void Refresh();
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    std::string Label(const Entry& entry) const;
    void PrintLine(const Entry& entry) const;
    void Redraw();

    FILE* m_out;
    bool m_redrawInPlace;
    Labeller m_labeller;
    std::vector<Entry> m_entries;
    std::unordered_map<uint64_t, size_t> m_index;  // (ip, port) -> entry
    size_t m_linesDrawn = 0;
};

std::string RequesterText(uint32_t ip, uint16_t port);  // "a.b.c.d:port"
