#pragma once

#include <cstdint>
#include <string>

#include "protocol/watch/plant_watch.h"

// What the last completed cycle left, in Prometheus' text exposition format (version 0.0.4), as
// node_exporter's textfile collector reads it and a scrape of /metrics gets it.
struct WatchCycle {
    int64_t endMs = 0;           // ms since 1970 (UTC)
    double durationSeconds = 0;  // from the cycle's first request to its end
};

std::string WatchMetricsText(const CPlantWatch& watch, const WatchCycle& cycle);
