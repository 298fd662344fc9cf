#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Times of the history as the command line reads and writes them.

// --since: an ISO 8601 date ("2026-12-30", from local midnight) or date and time
// ("2026-12-30T08:00", "2026-12-30 08:00:05", local unless it ends in Z or an offset such as
// +01:00), as UTC milliseconds since 1970; nothing for any other text.
std::optional<int64_t> ParseHistoryTime(const QString& text);

// "2026-12-30T07:00:05.123Z", for JSON.
QString HistoryTimeUtc(int64_t ms);
// "2026-12-30 08:00:05" in the local time zone, for people.
QString HistoryTimeLocal(int64_t ms);
