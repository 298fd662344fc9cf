#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

// What one receiving side made of the bursts of one scan.
struct BurstResult {
    size_t foundAfterFirstBurst = 0;  // distinct modules listed before the second request
    size_t foundAfterScan = 0;        // after the whole scan
    // From the end of the burst under way to the last new row; at or below 0 the rows kept pace.
    double lastAnswerToLastRowMs = 0;
    double maxStallMs = 0;   // the longest the event loop was away
    int64_t residentKb = 0;  // of the whole process, at the end of the scan
    // The receiving thread's CPU above idle, from the scan's start to its second request (the
    // first burst) and from there to the end (the two repeated bursts).
    double firstBurstCpuUs = 0;
    double repeatCpuUs = 0;
    uint64_t drops = 0;  // answers the kernel dropped for a full receive buffer
};

// The receiving thread's CPU time at a moment. The plant sends from a thread of its own, so the
// receiver's figure is its own.
struct CpuSample {
    double cpuUs = 0;
    int64_t steadyNs = 0;
};

inline CpuSample SampleThreadCpu() {
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return {static_cast<double>(cpu.tv_sec) * 1e6 + static_cast<double>(cpu.tv_nsec) / 1e3,
            static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec};
}

// The CPU spent between two samples above what the same thread spends idling (its timers).
inline double BusyCpuUs(const CpuSample& from, const CpuSample& to, double idleUsPerNs) {
    return to.cpuUs - from.cpuUs - idleUsPerNs * static_cast<double>(to.steadyNs - from.steadyNs);
}

inline double IdleRate(const CpuSample& from, const CpuSample& to) {
    return to.steadyNs > from.steadyNs
               ? (to.cpuUs - from.cpuUs) / static_cast<double>(to.steadyNs - from.steadyNs)
               : 0;
}

// Runs the event loop for a while with nothing arriving, to learn the idle rate.
void IdleFor(int ms);
constexpr int kIdleMeasureMs = 1000;
