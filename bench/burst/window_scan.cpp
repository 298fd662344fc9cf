/*
 * Runs one scan in a live main window and times it from inside the same event loop. The 1000 ms
 * timer takes the place of the window's own and drives its scan ticks; the 5 ms timer polls the
 * meter, measures stalls and decides when to stop. A row clock hooked to the list supplies the
 * insert and paint times that both the meter's finish test and the final latency use.
 */
#include "bench/burst/window_scan.h"

#include "bench/warm_window.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include "platform/dialog/list_control.h"
#include "tools/testkit/process_memory.h"
#include "ui/main_wnd.h"

namespace {

constexpr int kWatchMs = 5;  // as the command line's stall meter
constexpr int kTickMs = 1000;
constexpr int kMaxScanMs = 20000;

// Notes when the list's last new rows went in, and when its viewport was painted after them.
class RowClock : public QObject {
public:
    explicit RowClock(CMainWnd& window) {
        QObject::connect(window.m_list->model(), &QAbstractItemModel::rowsInserted, this, [this] {
            m_lastNewRowNs = SteadyNowNs();
            m_awaitingPaint = true;
        });
        window.m_list->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Times just the first paint after an insert, so later repaints of the same rows don't
        // move the figure. The filter runs before the viewport handles the event, so this is the
        // moment painting starts.
        if (event->type() == QEvent::Paint && m_awaitingPaint) {
            m_lastDrawnNs = SteadyNowNs();
            m_awaitingPaint = false;
        }
        return QObject::eventFilter(watched, event);
    }

    int64_t LastNewRowNs() const { return m_lastNewRowNs; }
    // Answers 0 while new rows still wait for their paint, which the meter's finish test reads as
    // not drawn yet.
    int64_t LastDrawnNs() const { return m_awaitingPaint ? 0 : m_lastDrawnNs; }

private:
    int64_t m_lastNewRowNs = 0;
    int64_t m_lastDrawnNs = 0;
    bool m_awaitingPaint = false;
};

}  // namespace

BurstResult RunWindowScan(const CReplayer& replayer, size_t modules) {
    BurstResult result;
    CMainWnd window;
    // Creates the sockets and starts the scan; its ticks come from the timer below, at the
    // window's own pace, so that the bench knows when a request goes out.
    window.OnInitDialog();
    window.killTimer(window.m_nTimer);
    window.show();
    QCoreApplication::processEvents();
    WarmUpWindow(window);
    // Made after the warm-up, so rows or paints from it don't enter the clock's times.
    RowClock clock(window);
    BurstMeter meter(replayer, modules, window.m_sockets.m_sockets, [&] {
        return static_cast<size_t>(window.m_list->GetItemCount()) >= modules &&
               clock.LastDrawnNs() != 0;
    });

    QEventLoop loop;
    QTimer watch;
    QTimer ticks;
    int ticked = 0;
    int64_t lastWatchNs = SteadyNowNs();
    const int64_t startNs = lastWatchNs;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        const int64_t now = SteadyNowNs();
        // The timer's own period is taken off: a gap of 25 ms between two watches counts as a 20
        // ms stall.
        result.maxStallMs =
            std::max(result.maxStallMs, static_cast<double>(now - lastWatchNs) / 1e6 - kWatchMs);
        lastWatchNs = now;
        meter.Poll();
        if (window.m_nScanTicks == 0 || now - startNs > int64_t{kMaxScanMs} * 1000000) {
            loop.quit();
        }
    });
    QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
        // Ticks 0, 4, 8 and so on send. The meter is told before OnTimer runs, so the request is
        // noted ahead of its replies.
        if (ticked % 4 == 0) {
            meter.Request();  // this tick sends
        }
        // Read before this tick's OnTimer sends the second burst, so the count owes nothing to
        // that burst.
        if (ticked == 4) {
            result.foundAfterFirstBurst = static_cast<size_t>(window.m_list->GetItemCount());
        }
        window.OnTimer(window.m_nTimer);
        ++ticked;
    });
    watch.start(kWatchMs);
    ticks.start(kTickMs);
    loop.exec();
    QCoreApplication::processEvents();
    result.foundAfterScan = static_cast<size_t>(window.m_list->GetItemCount());
    result.lastAnswerToLastRowMs =
        static_cast<double>(clock.LastDrawnNs() - replayer.BurstEndBefore(clock.LastNewRowNs())) /
        1e6;
    result.residentKb = ResidentKiB();
    meter.Fill(result);
    return result;
}
