#pragma once

#include "history/history_entry.h"

// Where the job and the settings commands put what they did. Writing never fails for the caller:
// a history that cannot be written says so once, through the store, and the work goes on.
class IHistoryWriter {
public:
    virtual ~IHistoryWriter() = default;
    virtual void Write(const HistoryEntry& entry) = 0;
};
