#pragma once

#include <cstddef>
#include <string>

// The time from a cycle's end to its metrics written: the text for every module of a watched
// plant of the given size, and the file replaced with it in folder.
struct MetricsCost {
    double textMs = 0;   // WatchMetricsText
    double writeMs = 0;  // ReplaceMetricsFile
    size_t bytes = 0;
};

MetricsCost MeasureMetrics(size_t modules, const std::string& folder);
