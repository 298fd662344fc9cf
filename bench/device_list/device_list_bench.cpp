// The device list's cost as it grows: N distinct modules' replies decoded and merged into a
// shown main window (offscreen, no interfaces), as the sockets hand them over in parse slices,
// then the same N replies again. Beside it, in the same run, the command line's path: the same
// replies decoded and merged into the device table that vemo-cli keeps. Each run is a process of
// its own, so that its resident memory is its own.
//
//   bench_device_list [--modules 1000,10000,30000,100000] [--runs 3]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/spread.h"
#include "bench/warm_window.h"
#include "platform/dialog/list_control.h"
#include "protocol/codec/reply_encoder.h"
#include "protocol/device_sink.h"
#include "protocol/device_table.h"
#include "protocol/reply_parser.h"
#include "res/resource_ids.h"
#include "tools/testkit/process_memory.h"
#include "ui/main_wnd.h"

namespace {

constexpr qint64 kParseSliceNs =
    16'000'000;  // as long as a socket parses before it lets the loop in

struct RunFigures {
    double windowNewUs = 0;     // CPU per new module, window
    double windowRepeatUs = 0;  // CPU per repeated answer, window
    double cliNewUs = 0;
    double cliRepeatUs = 0;
    double bytesPerModule = 0;  // resident memory above the idle window, per listed module
    double maxAwayMs = 0;       // the longest the window's event loop was away
    double paintMs = 0;         // CPU of one repaint of the full list
    double filterMs = 0;        // the longest filter change: one that hides nearly every row, or
                                // the one that shows them all again
    int listed = 0;
};

DeviceInfo_tag NumberedDevice(uint32_t n) {
    DeviceInfo_tag device;
    device.mac = {0x02,
                  0x00,
                  static_cast<uint8_t>(n >> 24),
                  static_cast<uint8_t>(n >> 16),
                  static_cast<uint8_t>(n >> 8),
                  static_cast<uint8_t>(n)};
    const uint8_t ip[4] = {10, static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                           static_cast<uint8_t>(n)};
    std::memcpy(&device.ip, ip, 4);
    const uint8_t mask[4] = {255, 0, 0, 0};
    std::memcpy(&device.mask, mask, 4);
    device.version = {2, 0, static_cast<uint8_t>(n)};
    device.ipMode = static_cast<uint8_t>(n % 2);
    std::snprintf(reinterpret_cast<char*>(device.name.data()), 17, "MODULE_%06u", n);
    std::snprintf(reinterpret_cast<char*>(device.model.data()), 17, "VM-100");
    return device;
}

double CpuUs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);  // the main thread: the list's own work
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Replies are decoded in place, so each pass works on a fresh copy.
void ParseAll(std::vector<std::vector<uint8_t>> replies, IDeviceSink& sink) {
    for (std::vector<uint8_t>& reply : replies) {
        ParseReply(reply.data(), static_cast<int>(reply.size()), nullptr, sink);
    }
}

class TableSink : public IDeviceSink {
public:
    void AddDevice(const DeviceInfo_tag& device) override { table.AddOrUpdate(device); }
    CDeviceTable table;
};

// One pass of every reply into the window, in parse slices of 16 ms as a socket hands a burst
// over, with the event loop between them (where the slice's new rows go in and are drawn).
// Answers the CPU it took.
double FeedWindow(CMainWnd& window, std::vector<std::vector<uint8_t>> replies, double& maxAwayMs) {
    const double start = CpuUs();
    size_t next = 0;
    while (next < replies.size()) {
        QElapsedTimer away;
        away.start();
        while (next < replies.size() && away.nsecsElapsed() < kParseSliceNs) {
            ParseReply(replies[next].data(), static_cast<int>(replies[next].size()), nullptr,
                       window);
            ++next;
        }
        window.m_list->scrollToBottom();
        QApplication::processEvents();  // what the slice's work posted
        maxAwayMs = std::max(maxAwayMs, static_cast<double>(away.nsecsElapsed()) / 1e6);
    }
    // The rows go in at the screen's pace, a slice at a time, from the window's own timer; the
    // loop runs (and sleeps, as the window's does) until the last of them is in.
    if (window.RowsWaiting()) {
        QEventLoop settle;
        QObject::connect(window.m_list->model(), &QAbstractItemModel::rowsInserted, &settle, [&] {
            if (!window.RowsWaiting()) {
                settle.quit();
            }
        });
        QTimer::singleShot(60000, &settle, &QEventLoop::quit);
        settle.exec();
    }
    // Delayed layout, then the paint it asks for.
    for (int round = 0; round < 4; ++round) {
        QApplication::processEvents();
    }
    return CpuUs() - start;
}

double FeedTable(const std::vector<std::vector<uint8_t>>& replies, IDeviceSink& sink) {
    const double start = CpuUs();
    ParseAll(replies, sink);
    return CpuUs() - start;
}

RunFigures RunOnce(size_t modules, int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::vector<std::vector<uint8_t>> replies;
    replies.reserve(modules);
    for (size_t n = 0; n < modules; ++n) {
        replies.push_back(EncodeReply(NumberedDevice(static_cast<uint32_t>(n)),
                                      0x9E3779B9u ^ static_cast<uint32_t>(n)));
    }
    RunFigures figures;
    const double n = static_cast<double>(modules);
    {
        TableSink cli;
        figures.cliNewUs = FeedTable(replies, cli) / n;
        figures.cliRepeatUs = FeedTable(replies, cli) / n;
    }
    CMainWnd window(nullptr, std::vector<NetworkInfo_tag>{});
    window.OnInitDialog();
    window.killTimer(window.m_nTimer);
    window.show();
    QApplication::processEvents();
    WarmUpWindow(window);
    const int64_t idleKiB = AnonymousResidentKiB();
    figures.windowNewUs = FeedWindow(window, replies, figures.maxAwayMs) / n;
    const int64_t listedKiB = AnonymousResidentKiB();
    figures.windowRepeatUs = FeedWindow(window, replies, figures.maxAwayMs) / n;
    figures.listed = window.m_list->GetItemCount();
    constexpr int kRepaints = 10;
    const double paintStart = CpuUs();
    for (int i = 0; i < kRepaints; ++i) {
        window.m_list->viewport()->repaint();
    }
    figures.paintMs = (CpuUs() - paintStart) / 1e3 / kRepaints;
    auto* filter = window.GetDlgItem<QLineEdit>(IDC_EDIT_FILTER);
    for (const QString& text : {QStringLiteral("MODULE_00001"), QString()}) {
        filter->setText(text);
        QElapsedTimer filtering;
        filtering.start();
        window.ApplyFilter();
        figures.filterMs =
            std::max(figures.filterMs, static_cast<double>(filtering.nsecsElapsed()) / 1e6);
    }
    figures.bytesPerModule = static_cast<double>(listedKiB - idleKiB) * 1024.0 / n;
    return figures;
}

// Runs one measurement in a child process and reads its figures back through a pipe.
bool RunInChild(size_t modules, int argc, char** argv, RunFigures& figures) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const RunFigures measured = RunOnce(modules, argc, argv);
        const ssize_t written = ::write(pipeEnds[1], &measured, sizeof measured);
        ::_exit(written == sizeof measured ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    const ssize_t got = child > 0 ? ::read(pipeEnds[0], &figures, sizeof figures) : -1;
    ::close(pipeEnds[0]);
    int status = 0;
    if (child > 0) {
        ::waitpid(child, &status, 0);
    }
    return got == sizeof figures && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<size_t> ParseSizes(char* list) {
    std::vector<size_t> sizes;
    for (char* item = std::strtok(list, ","); item; item = std::strtok(nullptr, ",")) {
        sizes.push_back(std::strtoul(item, nullptr, 10));
    }
    return sizes;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<size_t> sizes{1000, 10000, 30000, 100000};
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--modules") == 0) {
            sizes = ParseSizes(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            runs = std::clamp(std::atoi(argv[i + 1]), 1, 20);
        }
    }
    std::printf(
        "device list: decode and merge N new replies, then the same N again; "
        "min/median/max of %d runs, %ld cores online\n",
        runs, sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("%7s | %-20s %-20s %-17s | %-20s %-17s | %-17s %-14s %-14s %-14s\n", "modules",
                "new: window us", "cli us", "window/cli", "repeat: window us", "window/cli",
                "bytes/module", "loop away ms", "repaint ms", "filter ms");
    bool allListed = true;
    for (const size_t modules : sizes) {
        std::vector<double> windowNew, cliNew, newRatio, windowRepeat, repeatRatio, bytes, away,
            paint, filtering;
        for (int run = 0; run < runs; ++run) {
            RunFigures f;
            if (!RunInChild(modules, argc, argv, f)) {
                std::fprintf(stderr, "bench_device_list: run of %zu failed\n", modules);
                return 1;
            }
            allListed = allListed && f.listed == static_cast<int>(modules);
            windowNew.push_back(f.windowNewUs);
            cliNew.push_back(f.cliNewUs);
            newRatio.push_back(f.windowNewUs / f.cliNewUs);
            windowRepeat.push_back(f.windowRepeatUs);
            repeatRatio.push_back(f.windowRepeatUs / f.cliRepeatUs);
            bytes.push_back(f.bytesPerModule);
            away.push_back(f.maxAwayMs);
            paint.push_back(f.paintMs);
            filtering.push_back(f.filterMs);
        }
        char a[64], b[64], c[64], d[64], e[64], g[64], h[64], k[64], m[64];
        std::printf("%7zu | %-20s %-20s %-17s | %-20s %-17s | %-17s %-14s %-14s %-14s\n", modules,
                    FormatSpread(SpreadOf(windowNew), 2, a), FormatSpread(SpreadOf(cliNew), 2, b),
                    FormatSpread(SpreadOf(newRatio), 2, c),
                    FormatSpread(SpreadOf(windowRepeat), 2, d),
                    FormatSpread(SpreadOf(repeatRatio), 2, e), FormatSpread(SpreadOf(bytes), 0, g),
                    FormatSpread(SpreadOf(away), 1, h), FormatSpread(SpreadOf(paint), 1, k),
                    FormatSpread(SpreadOf(filtering), 1, m));
        std::fflush(stdout);
    }
    return allListed ? 0 : 1;
}
