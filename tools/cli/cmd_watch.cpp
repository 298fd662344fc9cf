#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <optional>

#include "protocol/watch/plant_watch.h"
#include "protocol/watch/watch_metrics.h"
#include "tools/cli/checked_output.h"
#include "tools/cli/cli_history.h"
#include "tools/cli/command.h"
#include "tools/cli/journal_stream.h"
#include "tools/cli/metrics_outputs.h"
#include "tools/cli/number_option.h"
#include "tools/cli/plant_input.h"
#include "tools/cli/quit_on_signal.h"
#include "tools/cli/scan_options.h"
#include "tools/cli/scan_session.h"
#include "tools/cli/watch_event_line.h"

namespace {

constexpr int kMaxInterval = 86400;
constexpr int kMaxSilentAfter = 10000;
constexpr int kScanTicks = 10;  // the window's cycle: requests at ticks 0, 4 and 8
constexpr int kTickMs = 1000;

struct WatchArguments {
    QString plan;
    QString interface;
    int interval = 30;
    int silentAfter = 2;
    bool json = false;
    QString metricsFile;
    std::optional<std::pair<QHostAddress, quint16>> listen;
};

bool ReadWatchArguments(const QStringList& arguments, WatchArguments& out) {
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("plan"), QStringLiteral("Plant file."), QStringLiteral("FILE")});
    parser.addOption(
        {QStringLiteral("interval"), QStringLiteral("Seconds per cycle."), QStringLiteral("S")});
    parser.addOption(
        {QStringLiteral("silent-after"), QStringLiteral("Cycles missed."), QStringLiteral("K")});
    parser.addOption({QStringLiteral("interface"), QStringLiteral("Only this interface."),
                      QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("json"), QStringLiteral("One JSON object per event.")});
    parser.addOption({QStringLiteral("metrics-file"), QStringLiteral("Textfile collector file."),
                      QStringLiteral("PATH")});
    parser.addOption({QStringLiteral("metrics-listen"), QStringLiteral("Serve /metrics."),
                      QStringLiteral("ADDR:PORT")});
    if (!ParseCommandLine(parser, "watch", arguments) ||
        !ReadWholeNumberOption(parser, "watch", "interval", kMaxInterval, out.interval) ||
        !ReadWholeNumberOption(parser, "watch", "silent-after", kMaxSilentAfter, out.silentAfter)) {
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        PrintError(QStringLiteral("vemo-cli watch: takes options only ('%1' is not one); see "
                                  "vemo-cli watch --help\n")
                       .arg(parser.positionalArguments().first()));
        return false;
    }
    out.plan = parser.value(QStringLiteral("plan"));
    out.interface = parser.value(QStringLiteral("interface"));
    out.json = parser.isSet(QStringLiteral("json"));
    out.metricsFile = parser.value(QStringLiteral("metrics-file"));
    if (parser.isSet(QStringLiteral("metrics-listen"))) {
        QHostAddress address;
        quint16 port = 0;
        const QString text = parser.value(QStringLiteral("metrics-listen"));
        if (!ParseListenAddress(text, address, port)) {
            PrintError(QStringLiteral("vemo-cli watch: --metrics-listen takes ADDR:PORT, such "
                                      "as 127.0.0.1:9871 ('%1' is not one)\n")
                           .arg(text));
            return false;
        }
        out.listen.emplace(address, port);
    }
    return true;
}

int PriorityOf(WatchEventKind kind) {
    if (IsWatchWarning(kind)) {
        return kPriorityWarning;
    }
    return kind == WatchEventKind::kAppeared ? kPriorityInfo : kPriorityNotice;
}

// The running watch: one scan cycle every interval, its events written, kept and counted.
class CWatchRun {
public:
    CWatchRun(const WatchArguments& options, std::optional<std::vector<PlantRow>> plan)
        : m_options(options),
          m_watch(static_cast<uint32_t>(options.silentAfter), std::move(plan)),
          m_outJournal(IsJournalStream(stdout)),
          m_errJournal(IsJournalStream(stderr)) {
        m_session.OnAnswer([this](size_t record, const DeviceInfo_tag& device) {
            const NetworkInfo_tag* network = m_session.InterfaceOf(device.socket);
            m_watch.Answered(record, device, network != nullptr ? network->name : std::string());
        });
    }

    void Say(int priority, const QString& text) {
        PrintError(
            QString::fromStdString(WithPriority(text.toStdString(), priority, m_errJournal)));
    }

    int Run() {
        int status = kExitOk;
        if (!OpenForScan(m_session, m_options.interface, "watch", status)) {
            return status;
        }
        if (m_options.listen) {
            QString reason;
            if (!m_server.Listen(m_options.listen->first, m_options.listen->second, reason)) {
                Say(kPriorityError,
                    QStringLiteral("vemo-cli watch: cannot serve metrics on %1:%2: %3\n")
                        .arg(m_options.listen->first.toString())
                        .arg(m_options.listen->second)
                        .arg(reason));
                return kExitNoPort;
            }
        }
        Say(kPriorityInfo, QStringLiteral("vemo-cli watch: scanning %1 interface(s) every %2 s\n")
                               .arg(m_session.InterfaceCount())
                               .arg(m_options.interval));
        QEventLoop loop;
        CQuitOnSignal quit(loop);
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &loop, [this] { Tick(); });
        Tick();
        timer.start(kTickMs);
        loop.exec();
        m_session.Sockets().ScanStop();
        QString reason;
        if (!m_out.Finish(reason)) {
            Say(kPriorityError,
                QStringLiteral("vemo-cli watch: cannot write the output: %1\n").arg(reason));
            return kExitFailed;
        }
        return kExitOk;
    }

private:
    void Tick() {
        if (m_tick == m_options.interval) {
            EndCycle();
            m_tick = 0;
        }
        if (m_tick == 0) {
            m_cycleTime.start();
            m_session.Sockets().ScanStart();
        }
        if (m_tick < kScanTicks) {
            m_session.Sockets().ScanStep();
        } else if (m_tick == kScanTicks) {
            m_session.Sockets().ScanStop();
        }
        ++m_tick;
    }

    void EndCycle() {
        const WatchCycle cycle{QDateTime::currentMSecsSinceEpoch(),
                               static_cast<double>(m_cycleTime.elapsed()) / 1000.0};
        for (const WatchEvent& event : m_watch.CycleCompleted(cycle.endMs)) {
            const QString line =
                m_options.json ? WatchEventJson(event) : WatchEventText(event, !m_outJournal);
            m_out.Write(WithPriority(line.toStdString(), PriorityOf(event.kind), m_outJournal));
            for (const HistoryEntry& entry : WatchHistoryEntries(event)) {
                m_history.Write(entry);
            }
        }
        m_out.Flush();
        if (m_options.metricsFile.isEmpty() && !m_options.listen) {
            return;
        }
        std::string metrics = WatchMetricsText(m_watch, cycle);
        QString reason;
        if (!m_options.metricsFile.isEmpty() &&
            !ReplaceMetricsFile(m_options.metricsFile, metrics, reason)) {
            Say(kPriorityError, QStringLiteral("vemo-cli watch: cannot write %1: %2\n")
                                    .arg(m_options.metricsFile, reason));
        }
        m_server.Serve(std::move(metrics));
    }

    const WatchArguments& m_options;
    CScanSession m_session;
    CPlantWatch m_watch;
    CCheckedOutput m_out{stdout};
    CCliHistory m_history{"watch"};
    CMetricsServer m_server;
    QElapsedTimer m_cycleTime;
    int m_tick = 0;
    bool m_outJournal;
    bool m_errJournal;
};

int RunWatch(const QStringList& arguments) {
    WatchArguments options;
    if (!ReadWatchArguments(arguments, options)) {
        return kExitInvalidInput;
    }
    std::optional<std::vector<PlantRow>> plan;
    if (!options.plan.isEmpty()) {
        CCheckedOutput none(stderr);
        CPlantReport report(false, none);
        plan = ReadPlantRows(options.plan, "watch", report);
        if (!plan) {
            return kExitInvalidInput;
        }
    }
    CWatchRun run(options, std::move(plan));
    return run.Run();
}

}  // namespace

extern const CliCommand kWatchCommand = {
    "watch",
    "[--plan FILE] [--interval S] [--silent-after K] [--json] [--interface NAME]\n"
    "      [--metrics-file PATH] [--metrics-listen ADDR:PORT]",
    "Scans every S seconds until SIGINT or SIGTERM and writes one line per change.",
    "Each cycle sends requests at seconds 0, 4 and 8 (those within S) and ends after S\n"
    "seconds; what it heard is compared with what was last said, so each change is said\n"
    "once. Events: appeared (first heard in this watch), silent (missed K completed\n"
    "cycles), returned, address-changed, name-changed, version-changed, conflict and\n"
    "conflict-cleared (two MACs on one static address on one interface); with --plan also\n"
    "drift (a planned field differs: planned -> seen), missing (a planned module silent or\n"
    "never heard within K cycles) and unplanned (a module the file does not list).\n"
    "Every event also goes to the history (action watch, the event as its result).\n"
    "--plan FILE      a plant file, as for plan\n"
    "--interval S     seconds per cycle (default 30)\n"
    "--silent-after K completed cycles a module may miss before it is silent (default 2)\n"
    "--interface NAME only this interface\n"
    "--json           one object per event with the keys time, event, interface, mac, ip,\n"
    "                 name, model, version, field, old, new, macs in this order (every key\n"
    "                 on every line, \"\" where the event has none; drift: field, old is the\n"
    "                 planned value, new the seen one; changes: old and new; conflicts:\n"
    "                 mac \"\", macs the MACs)\n"
    "--metrics-file PATH\n"
    "                 after every cycle, replace PATH (write and rename) with the metrics in\n"
    "                 Prometheus' text format, for node_exporter's textfile collector\n"
    "--metrics-listen ADDR:PORT\n"
    "                 serve the same at http://ADDR:PORT/metrics (GET only; anything else\n"
    "                 is 404), e.g. 127.0.0.1:9871\n"
    "Metrics: vemo_module_up and vemo_module_info (labels interface, mac, ip, name, model,\n"
    "version), vemo_module_drift (mac, field), vemo_modules, vemo_conflicts,\n"
    "vemo_last_cycle_timestamp_seconds, vemo_cycle_duration_seconds.\n"
    "Under systemd (JOURNAL_STREAM names the stream) every line starts with its syslog\n"
    "priority: <4> for silent, missing, conflict and drift, <5> for other changes, <6> for\n"
    "appeared, <3> for errors; text lines then leave out the time the journal keeps.\n"
    "Exit status: 0 stopped by SIGINT or SIGTERM; 1 the output could not be written; 2\n"
    "invalid arguments or plant file, or no such interface; 4 no interface to scan; 5 no\n"
    "socket could be opened or the metrics address cannot be had.",
    RunWatch,
};
