#pragma once

#include <cstddef>
#include <string>

class LabNetwork;

// vemo-cli watch over a replayed plant, its CPU (all its threads) taken from /proc over whole
// cycles after the first (whose events and history entries say every module appeared once).
// A cycle ends when the watch replaces its metrics file.
struct WatchCpu {
    bool ok = false;
    std::string problem;
    int cycles = 0;                // whole cycles measured
    double cycleSeconds = 0;       // wall time per cycle, from one metrics file to the next
    double scanCpuSeconds = 0;     // per cycle: its first 10.5 s, the three bursts answered
    double betweenCpuSeconds = 0;  // per cycle: the rest, up to and with the next metrics file
    double percentOfCore = 0;      // over the whole cycles
    double betweenPercent = 0;     // the rest's CPU over the rest's time
    std::string modulesLine;       // the last metrics file's vemo_modules line
};

// Runs from within the lab's PC namespace (the watch is started from there).
WatchCpu MeasureWatchCpu(const LabNetwork& lab, size_t modules, int cycles, int intervalSeconds);
