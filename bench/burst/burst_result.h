#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <vector>

class CDeviceSocket;
class CReplayer;

// What one receiving side made of the bursts of one scan.
struct BurstResult {
    size_t foundAfterFirstBurst = 0;  // distinct modules listed before the second request
    size_t foundAfterScan = 0;        // after the whole scan
    // From the end of the burst under way to the last new row; at or below 0 the rows kept pace.
    double lastAnswerToLastRowMs = 0;
    double maxStallMs = 0;   // the longest the event loop was away
    int64_t residentKb = 0;  // of the whole process, at the end of the scan
    // The receiving thread's CPU from just before a request until its burst is worked off (every
    // answer read, parsed and, the first time, listed): the first burst, and the two repeats.
    double firstBurstCpuUs = 0;
    double repeatCpuUs = 0;
    uint64_t drops = 0;  // answers the kernel dropped for a full receive buffer
};

// The receiving thread's CPU time; the plant sends from a thread of its own.
inline double ThreadCpuUs() {
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    return static_cast<double>(cpu.tv_sec) * 1e6 + static_cast<double>(cpu.tv_nsec) / 1e3;
}

// Follows the three bursts of a scan on the receiving thread: Request() right before each scan
// request goes out, Poll() from a short timer. A burst is worked off when the plant has sent it,
// the sockets hold nothing more and listed() says every module is shown.
class BurstMeter {
public:
    BurstMeter(const CReplayer& replayer, size_t modules, std::vector<CDeviceSocket*> sockets,
               std::function<bool()> listed);

    void Request();
    void Poll();
    void Fill(BurstResult& result) const;  // the CPU figures and the drops

private:
    bool WorkedOff() const;

    const CReplayer& m_replayer;
    size_t m_modules;
    std::vector<CDeviceSocket*> m_sockets;
    std::function<bool()> m_listed;
    int m_requests = 0;
    bool m_open = false;
    double m_openedUs = 0;
    double m_cpuUs[3] = {0, 0, 0};
};
