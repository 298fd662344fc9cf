#pragma once

#include <cstdint>
#include <string>

#include "tools/devsim/json_line.h"

// The simulator's log: one JSON line per event, each stamped with "ms" since the start and with
// "monoUs", CLOCK_MONOTONIC in microseconds at the send or receive call the event comes from (at
// the write when there is none), and written with one write(2), so a reader never sees half a line.
class EventLog {
public:
    EventLog() = default;
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // "-" is standard output; an empty path logs nothing. False, with errno set, when the file
    // cannot be opened.
    bool Open(const std::string& path, int64_t startMs);
    // callUs: MonotonicUs() at the call the line reports; 0 stamps the write itself.
    void Write(JsonLine& line, int64_t nowMs, int64_t callUs = 0);

private:
    int m_fd = -1;
    bool m_ownsFd = false;
    int64_t m_startMs = 0;
};
