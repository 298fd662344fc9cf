#include "bench/burst/socket_path_scan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "bench/burst/udp_drops.h"
#include "protocol/device_socket_list.h"
#include "tools/testkit/process_memory.h"

namespace {

constexpr int kTicksPerScan = 10;
constexpr int kStallProbeMs = 5;

// Notes the longest gap between the fires of a short timer: how long the loop was busy.
class StallMeter {
public:
    StallMeter() {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_maxGapNs = std::max(m_maxGapNs, now - m_lastNs);
            m_lastNs = now;
        });
        m_timer.start(kStallProbeMs);
    }
    double MaxStallMs() const { return static_cast<double>(m_maxGapNs) / 1e6 - kStallProbeMs; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_maxGapNs = 0;
};

}  // namespace

BurstResult RunSocketPathScan(const CReplayer& replayer, int tickMs, const SocketPathProbe& probe) {
    BurstResult result;
    CDeviceSocketList sockets;
    sockets.CreateSockets();
    const uint64_t dropsBefore = UdpReceiveBufferDrops();
    const CpuSample cpuStart = SampleThreadCpu();
    CpuSample cpuSecondRequest = cpuStart;
    StallMeter stalls;
    QEventLoop loop;
    QTimer ticks;
    int ticked = 0;
    QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
        sockets.ScanStep();
        ++ticked;
        if (ticked == 5) {
            result.foundAfterFirstBurst = probe.found();  // just before the second request
            cpuSecondRequest = SampleThreadCpu();
        }
        if (ticked == kTicksPerScan) {
            sockets.ScanStop();
            loop.quit();
        }
    });
    sockets.ScanStart();
    ticks.start(tickMs);
    loop.exec();
    QCoreApplication::processEvents();
    result.foundAfterScan = probe.found();
    const int64_t lastRow = probe.lastRowNs();
    result.lastAnswerToLastRowMs =
        static_cast<double>(lastRow - replayer.BurstEndBefore(lastRow)) / 1e6;
    result.maxStallMs = stalls.MaxStallMs();
    result.residentKb = ResidentKiB();
    const CpuSample cpuEnd = SampleThreadCpu();
    IdleFor(kIdleMeasureMs);
    const double idle = IdleRate(cpuEnd, SampleThreadCpu());
    result.firstBurstCpuUs = BusyCpuUs(cpuStart, cpuSecondRequest, idle);
    result.repeatCpuUs = BusyCpuUs(cpuSecondRequest, cpuEnd, idle);
    result.drops = UdpReceiveBufferDrops() - dropsBefore;
    return result;
}

void IdleFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
