#pragma once

#include <cstddef>
#include <cstdint>

// What one receiving side made of the bursts of one scan.
struct BurstResult {
    size_t foundAfterFirstBurst = 0;  // distinct modules listed before the second request
    size_t foundAfterScan = 0;        // after the whole scan
    // From the end of the burst under way to the last new row; at or below 0 the rows kept pace.
    double lastAnswerToLastRowMs = 0;
    double maxStallMs = 0;   // the longest the event loop was away
    int64_t residentKb = 0;  // of the whole process, at the end of the scan
};
