#pragma once

#include <cstdint>
#include <string>

#include "tools/devsim/json_line.h"

// The simulator's log: one JSON line per event, each stamped with "ms" since the start and
// written with one write(2), so a reader never sees half a line.
class EventLog {
public:
    EventLog() = default;
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // "-" is standard output; an empty path logs nothing. False, with errno set, when the file
    // cannot be opened.
    bool Open(const std::string& path, int64_t startMs);
    void Write(JsonLine& line, int64_t nowMs);

private:
    int m_fd = -1;
    bool m_ownsFd = false;
    int64_t m_startMs = 0;
};
