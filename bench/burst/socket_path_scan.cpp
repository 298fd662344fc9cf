#include "bench/burst/socket_path_scan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "protocol/device_socket_list.h"
#include "tools/testkit/process_memory.h"

namespace {

constexpr int kTicksPerScan = 10;
constexpr int kStallProbeMs = 5;

// Notes the longest gap between the fires of a short timer (how long the loop was busy), and
// runs onFire at each.
class StallMeter {
public:
    explicit StallMeter(std::function<void()> onFire) {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this, onFire = std::move(onFire)] {
            const qint64 now = m_clock.nsecsElapsed();
            m_maxGapNs = std::max(m_maxGapNs, now - m_lastNs);
            m_lastNs = now;
            onFire();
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

BurstResult RunSocketPathScan(const CReplayer& replayer, int tickMs, IDeviceSink& sink,
                              const SocketPathProbe& probe, size_t modules) {
    BurstResult result;
    CDeviceSocketList sockets(sink);
    sockets.CreateSockets();
    BurstMeter meter(replayer, modules, sockets.m_sockets,
                     [&] { return probe.found() >= modules; });
    StallMeter stalls([&] { meter.Poll(); });
    QEventLoop loop;
    QTimer ticks;
    int ticked = 0;
    QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
        if (ticked % 4 == 0) {
            meter.Request();  // this step sends
        }
        sockets.ScanStep();
        ++ticked;
        if (ticked == 5) {
            result.foundAfterFirstBurst = probe.found();  // just before the second request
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
    meter.Fill(result);
    return result;
}
