#include "bench/burst/window_scan.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include "bench/burst/udp_drops.h"
#include "platform/dialog/list_control.h"
#include "tools/testkit/process_memory.h"
#include "ui/main_wnd.h"

namespace {

constexpr int kWatchMs = 20;
constexpr int kMaxScanMs = 20000;

// Sits between the reply parser and the window: notes when a new row went in, and when the
// list's viewport was painted after it.
class RowClock : public QObject, public IDeviceSink {
public:
    explicit RowClock(CMainWnd& window) : m_window(window) {
        SetDeviceSink(this);
        m_window.m_list->viewport()->installEventFilter(this);
    }
    ~RowClock() override { SetDeviceSink(nullptr); }

    void AddDevice(const DeviceInfo_tag& device) override {
        const int before = m_window.m_list->GetItemCount();
        m_window.AddDevice(device);
        if (m_window.m_list->GetItemCount() > before) {
            m_lastNewRowNs = SteadyNowNs();
            m_awaitingPaint = true;
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_awaitingPaint) {
            m_lastDrawnNs = SteadyNowNs();
            m_awaitingPaint = false;
        }
        return QObject::eventFilter(watched, event);
    }

    int64_t LastNewRowNs() const { return m_lastNewRowNs; }
    int64_t LastDrawnNs() const { return m_awaitingPaint ? 0 : m_lastDrawnNs; }

private:
    CMainWnd& m_window;
    int64_t m_lastNewRowNs = 0;
    int64_t m_lastDrawnNs = 0;
    bool m_awaitingPaint = false;
};

}  // namespace

BurstResult RunWindowScan(const CReplayer& replayer) {
    BurstResult result;
    CMainWnd window;
    // Creates the sockets, starts the timer and the scan, whose first request goes out with the
    // first tick, a second from now.
    window.OnInitDialog();
    window.show();
    QCoreApplication::processEvents();
    const uint64_t dropsBefore = UdpReceiveBufferDrops();
    const CpuSample cpuStart = SampleThreadCpu();
    CpuSample cpuSecondRequest = cpuStart;
    RowClock clock(window);

    QEventLoop loop;
    QTimer watch;
    int64_t lastWatchNs = SteadyNowNs();
    bool firstBurstCounted = false;
    const int64_t startNs = lastWatchNs;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        const int64_t now = SteadyNowNs();
        result.maxStallMs =
            std::max(result.maxStallMs, static_cast<double>(now - lastWatchNs) / 1e6 - kWatchMs);
        lastWatchNs = now;
        if (!firstBurstCounted && window.m_nScanTicks <= 6) {
            result.foundAfterFirstBurst = static_cast<size_t>(window.m_list->GetItemCount());
            cpuSecondRequest = SampleThreadCpu();
            firstBurstCounted = true;
        }
        if (window.m_nScanTicks == 0 || now - startNs > int64_t{kMaxScanMs} * 1000000) {
            loop.quit();
        }
    });
    watch.start(kWatchMs);
    loop.exec();
    QCoreApplication::processEvents();
    result.foundAfterScan = static_cast<size_t>(window.m_list->GetItemCount());
    result.lastAnswerToLastRowMs =
        static_cast<double>(clock.LastDrawnNs() - replayer.BurstEndBefore(clock.LastNewRowNs())) /
        1e6;
    result.residentKb = ResidentKiB();
    const CpuSample cpuEnd = SampleThreadCpu();
    IdleFor(kIdleMeasureMs);
    const double idle = IdleRate(cpuEnd, SampleThreadCpu());
    result.firstBurstCpuUs = BusyCpuUs(cpuStart, cpuSecondRequest, idle);
    result.repeatCpuUs = BusyCpuUs(cpuSecondRequest, cpuEnd, idle);
    result.drops = UdpReceiveBufferDrops() - dropsBefore;
    window.killTimer(window.m_nTimer);
    return result;
}
