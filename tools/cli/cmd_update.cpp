#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "firmware/codec/applicable_model.h"
#include "firmware/codec/image_digest.h"
#include "firmware/update_offer.h"
#include "firmware/update_tracking.h"
#include "protocol/codec/device_info_text.h"
#include "protocol/device_socket.h"
#include "protocol/device_socket_list.h"
#include "state/shared_pointers.h"
#include "tools/cli/command.h"
#include "tools/cli/number_option.h"
#include "tools/cli/progress_board.h"
#include "tools/cli/quit_on_signal.h"
#include "tools/cli/record_choice.h"
#include "tools/cli/scan_options.h"
#include "tools/cli/scan_session.h"
#include "tools/cli/service_session.h"
#include "tools/cli/threaded_service.h"
#include "tools/cli/update_outcome_text.h"
#include "tools/cli/update_targets.h"

namespace {

constexpr int kTerminalRefreshMs = 250;
constexpr int kPlainRefreshMs = 1000;
constexpr int kDefaultTimeoutSeconds = 300;
constexpr int kMaxTimeoutSeconds = 24 * 3600;
constexpr int kDefaultStallSeconds = 30;
constexpr int64_t kNeverAskedMs = 60000;

struct UpdateArguments {
    QString image;
    std::optional<std::string> expectedSha256;
    bool all = false;
    std::array<uint8_t, 6> mac{};
    int timeoutSeconds = kDefaultTimeoutSeconds;
    int stallSeconds = kDefaultStallSeconds;
    bool json = false;
    bool anyModel = false;
    bool force = false;
    bool check = false;
    ServicePortChoice port;  // without --port: 55357, or any free port when that one is taken
    unsigned threads = 1;
    ScanOptions scan;
};

// With --json standard output carries the outcome lines alone; what people read goes to stderr.
void Say(const UpdateArguments& options, const QString& text) {
    if (options.json) {
        PrintError(text);
    } else {
        PrintOut(text);
    }
}

void AddUpdateOptions(QCommandLineParser& parser) {
    AddScanOptions(parser);
    const auto add = [&](const char* name, const char* help, const char* value = nullptr) {
        parser.addOption(
            {QLatin1String(name), QLatin1String(help), value ? QLatin1String(value) : QString()});
    };
    add("image", "The firmware image to hand out.", "FILE");
    add("all", "Update every module.");
    add("mac", "Update this module.", "MAC");
    add("timeout", "Give up after S seconds.", "S");
    add("stall-timeout", "A module that asks nothing for S seconds has timed out.", "S");
    add("json", "One JSON object per module on standard output.");
    add("any-model", "With --all: wait for modules of every model.");
    add("force", "With --mac: update a module of another model.");
    add("check", "Send nothing: print which modules would be updated.");
    AddExpectSha256Option(parser);
    AddServicePortOption(parser);
    AddThreadsOption(parser);
}

bool ReadUpdateArguments(const QStringList& arguments, UpdateArguments& out) {
    QCommandLineParser parser;
    AddUpdateOptions(parser);
    if (!ParseCommandLine(parser, "update", arguments) ||
        !ReadScanOptions(parser, "update", out.scan) ||
        !ReadWholeNumberOption(parser, "update", "timeout", kMaxTimeoutSeconds,
                               out.timeoutSeconds) ||
        !ReadWholeNumberOption(parser, "update", "stall-timeout", kMaxTimeoutSeconds,
                               out.stallSeconds) ||
        !ReadServicePortOption(parser, "update", ServicePortChoice{}, out.port) ||
        !ReadThreadsOption(parser, "update", out.threads) ||
        !ReadExpectSha256Option(parser, "update", out.expectedSha256)) {
        return false;
    }
    out.image = parser.value(QStringLiteral("image"));
    out.all = parser.isSet(QStringLiteral("all"));
    out.json = parser.isSet(QStringLiteral("json"));
    out.anyModel = parser.isSet(QStringLiteral("any-model"));
    out.force = parser.isSet(QStringLiteral("force"));
    out.check = parser.isSet(QStringLiteral("check"));
    const bool one = parser.isSet(QStringLiteral("mac"));
    if (out.image.isEmpty() || out.all == one || !parser.positionalArguments().isEmpty()) {
        PrintError(
            QStringLiteral("vemo-cli update: give --image FILE and either --all or --mac "
                           "MAC\n"));
        return false;
    }
    if ((out.anyModel && !out.all) || (out.force && out.all)) {
        PrintError(
            QStringLiteral("vemo-cli update: --any-model goes with --all, --force with "
                           "--mac\n"));
        return false;
    }
    if (one && !ParseMac(parser.value(QStringLiteral("mac")).toStdString(), out.mac)) {
        PrintError(QStringLiteral("vemo-cli update: '%1' is not a MAC address like "
                                  "00:1A:2B:3C:4D:5E\n")
                       .arg(parser.value(QStringLiteral("mac"))));
        return false;
    }
    return true;
}

QString MacText(const std::array<uint8_t, 6>& mac) {
    return QString::fromStdString(FormatMac(mac));
}

UpdateChoice ChoiceOf(const CScanSession& session, const DeviceInfo_tag& record, bool applicable) {
    return {record, TargetOf(record, session.InterfaceOf(record.socket)), applicable};
}

// Every record the scan found, each of the image's model unless --any-model.
int ChooseAll(const CScanSession& session, const UpdateArguments& options,
              std::vector<UpdateChoice>& out) {
    for (const DeviceInfo_tag& record : session.Devices().Records()) {
        out.push_back(ChoiceOf(
            session, record, options.anyModel || ImageFitsModel(*g_pFirmwareImage, record.model)));
    }
    if (out.empty()) {
        PrintError(QStringLiteral("vemo-cli update: no module answered the scan\n"));
        return kExitNothingFound;
    }
    return kExitOk;
}

// The one record of the MAC (--interface chooses when it answered on several); a module of
// another model is not ours to guess about.
int ChooseOne(const CScanSession& session, const UpdateArguments& options,
              std::vector<UpdateChoice>& out) {
    int status = kExitOk;
    const DeviceInfo_tag* record =
        PickRecord(session, options.mac, options.scan.interface, "update", status);
    if (record == nullptr) {
        return status;
    }
    const UpdateChoice choice = ChoiceOf(session, *record, true);
    const FirmwareImage_tag& image = *g_pFirmwareImage;
    if (!options.force && !ImageFitsModel(image, choice.record.model)) {
        PrintError(QStringLiteral("vemo-cli update: module %1 reports model '%2', the image is for "
                                  "'%3'; nothing sent (--force sends it anyway)\n")
                       .arg(MacText(options.mac), ModelText(choice.record.model),
                            ModelText(image.Payload(image.applicableModel))));
        return kExitInvalidInput;
    }
    out.push_back(choice);
    return kExitOk;
}

// The service on the port asked for; an exit status when it cannot have it. One small step, so
// that other ways of serving can take its place.
int StartService(CThreadedServiceSession& service, const UpdateArguments& options) {
    return service.Start("update", options.port, options.threads, options.json ? stderr : stdout)
               ? kExitOk
               : kExitNoPort;
}

void SendUpdates(const std::vector<UpdateChoice>& choices, bool all, uint16_t servicePort) {
    if (!all) {
        choices.front().record.socket->SendUpdate(choices.front().record, servicePort);
        return;
    }
    if (const auto offer = ImageOfferOn(servicePort)) {
        g_pDeviceSockets->SendUpdateAll(offer->servicePort, offer->version, offer->applicableModel);
    }
}

// Feeds the service's reports to the board and the bookkeeping, writes each module's outcome line
// once it is final (with --json), and ends the wait once no module is still updating.
class CUpdateWatch : public IFetchEventSink {
public:
    CUpdateWatch(CUpdateTracking& tracking, CProgressBoard& board, bool json, QEventLoop& loop)
        : m_tracking(tracking), m_board(board), m_progress(board), m_json(json), m_loop(loop) {
        m_clock.start();
    }

    int64_t Now() const { return m_clock.elapsed(); }

    void OnFetchEvents(std::span<const FetchEvent> events) override {
        m_progress.OnFetchEvents(events);
        m_tracking.OnFetchEvents(events, Now());
        Check();
    }
    void OnTick() {
        m_tracking.OnTime(Now());
        m_board.Refresh();
        Check();
    }
    void WriteFinalLines() {
        m_written.resize(m_tracking.Count(), false);
        for (size_t i = 0; i < m_tracking.Count(); ++i) {
            if (m_tracking.Outcome(i).final && !m_written[i]) {
                m_written[i] = true;
                if (m_json) {
                    PrintOut(OutcomeJsonLine(m_tracking.Target(i), m_tracking.Outcome(i)));
                }
            }
        }
    }

private:
    void Check() {
        WriteFinalLines();
        if (m_tracking.UpdatingCount() == 0) {
            m_loop.quit();
        }
    }

    CUpdateTracking& m_tracking;
    CProgressBoard& m_board;
    CFetchProgressForwarder m_progress;
    bool m_json;
    QEventLoop& m_loop;
    QElapsedTimer m_clock;
    std::vector<bool> m_written;
};

// Without --json: every module's outcome, then one line that sums them up. The exit status.
int ReportOutcomes(const CUpdateTracking& tracking, const UpdateArguments& options, int signal) {
    size_t updated = 0;
    size_t otherModel = 0;
    for (size_t i = 0; i < tracking.Count(); ++i) {
        const UpdateResult result = tracking.Outcome(i).result;
        updated += result == UpdateResult::Updated ? 1 : 0;
        otherModel += result == UpdateResult::NotApplicable ? 1 : 0;
        if (!options.json) {
            PrintOut(OutcomePlainLine(tracking.Target(i), tracking.Outcome(i)));
        }
    }
    for (const FetchKey& stranger : tracking.UnclaimedFinishers()) {
        PrintError(QStringLiteral("vemo-cli update: %1 fetched the image but is none of the "
                                  "modules the scan found\n")
                       .arg(QString::fromStdString(RequesterText(stranger.ip, stranger.port))));
    }
    const size_t applicable = tracking.Count() - otherModel;
    const QString others = otherModel
                               ? QStringLiteral(" (%1 of another model left alone)").arg(otherModel)
                               : QString();
    if (signal != 0) {
        PrintError(QStringLiteral("vemo-cli update: interrupted; %1 of %2 module(s) updated%3\n")
                       .arg(updated)
                       .arg(applicable)
                       .arg(others));
        return kExitSignalBase + signal;
    }
    if (updated == applicable) {
        Say(options, QStringLiteral("all %1 module(s) updated%2\n").arg(updated).arg(others));
        return kExitOk;
    }
    PrintError(QStringLiteral("vemo-cli update: %1 of %2 module(s) not updated%3\n")
                   .arg(applicable - updated)
                   .arg(applicable)
                   .arg(others));
    return kExitFailed;
}

// Modules of another model only: nothing to update, and every one of them said so.
int ReportNothingApplicable(const std::vector<UpdateChoice>& choices,
                            const UpdateArguments& options) {
    for (const UpdateChoice& choice : choices) {
        const TargetOutcome outcome{UpdateResult::NotApplicable, 0, 0, true};
        options.json ? PrintOut(OutcomeJsonLine(choice.target, outcome))
                     : PrintOut(OutcomePlainLine(choice.target, outcome));
    }
    PrintError(
        QStringLiteral("vemo-cli update: no module of the image's model answered the scan "
                       "(--any-model updates them anyway)\n"));
    return kExitNothingFound;
}

// --check: each module's line as the update would treat it; nothing sent, no service started.
int ReportWouldUpdate(const std::vector<UpdateChoice>& choices, const UpdateArguments& options) {
    size_t told = 0;
    for (const UpdateChoice& choice : choices) {
        told += choice.applicable ? 1 : 0;
        PrintOut(options.json ? CheckJsonLine(choice.target, choice.applicable)
                              : CheckPlainLine(choice.target, choice.applicable));
    }
    Say(options, QStringLiteral("%1 of %2 module(s) would be updated; nothing sent\n")
                     .arg(told)
                     .arg(choices.size()));
    return kExitOk;
}

int RunUpdate(const QStringList& arguments) {
    UpdateArguments options;
    if (!ReadUpdateArguments(arguments, options)) {
        return kExitInvalidInput;
    }
    CLoadedImage image;  // before the scan, so that a bad file is said at once
    if (!LoadServiceImage(image, options.image, "update", options.expectedSha256)) {
        return kExitImageUnusable;
    }
    Say(options, QStringLiteral("image SHA-256 %1\n")
                     .arg(QString::fromStdString(ImageSha256(*g_pFirmwareImage))));
    CScanSession session;
    if (!OpenAndScan(session, options.scan, "update")) {
        return kExitInvalidInput;
    }
    std::vector<UpdateChoice> choices;
    const int chosen =
        options.all ? ChooseAll(session, options, choices) : ChooseOne(session, options, choices);
    if (chosen != kExitOk) {
        return chosen;
    }
    if (std::none_of(choices.begin(), choices.end(),
                     [](const UpdateChoice& c) { return c.applicable; })) {
        return ReportNothingApplicable(choices, options);
    }
    if (options.check) {
        return ReportWouldUpdate(choices, options);
    }
    Say(options, QStringLiteral("%1 module(s) to update\n").arg(choices.size()));

    const bool terminal = !options.json && isatty(fileno(stdout));
    CUpdateTracking tracking(
        {.stallMs = options.stallSeconds * int64_t{1000}, .neverAskedMs = kNeverAskedMs});
    CProgressBoard board(
        options.json ? stderr : stdout, terminal, [&choices](uint32_t ip, uint16_t port) {
            const auto at = [ip](const UpdateChoice& c) { return c.record.ip == ip; };
            const auto match = std::find_if(choices.begin(), choices.end(), at);
            if (std::count_if(choices.begin(), choices.end(), at) != 1) {
                return RequesterText(ip, port);
            }
            return FormatMac(match->record.mac) + " " + FormatIp(ip);
        });
    QEventLoop loop;
    CUpdateWatch watch(tracking, board, options.json, loop);
    CThreadedServiceSession service(watch);  // stops the service when the command ends
    if (const int started = StartService(service, options); started != kExitOk) {
        return started;
    }
    for (const UpdateChoice& choice : choices) {
        tracking.Add(choice.target, choice.applicable, watch.Now());
    }
    watch.WriteFinalLines();
    SendUpdates(choices, options.all, service.Port());

    CQuitOnSignal quitOnSignal(loop);
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, &loop, [&watch] { watch.OnTick(); });
    refresh.start(terminal ? kTerminalRefreshMs : kPlainRefreshMs);
    QTimer::singleShot(options.timeoutSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    service.Stop();  // what its threads still hold reaches the bookkeeping before the end
    tracking.End(quitOnSignal.Caught() ? UpdateResult::Interrupted : UpdateResult::Timeout,
                 watch.Now());
    board.Refresh();
    watch.WriteFinalLines();
    return ReportOutcomes(tracking, options, quitOnSignal.Signal());
}

}  // namespace

extern const CliCommand kUpdateCommand = {
    "update",
    "--image FILE [--expect-sha256 HEX] (--all [--any-model] | --mac MAC [--force]) [--json]\n"
    "      [--check] [--timeout S] [--stall-timeout S] [--port N] [--threads N] [--seconds N]\n"
    "      [--interface NAME]",
    "Scans, starts the firmware service and tells the modules to update; waits for each.",
    "Every record the scan found is one target: a MAC seen on two interfaces is two targets.\n"
    "--all goes out through every interface's socket; --mac through the socket of the\n"
    "interface the module answered on.\n"
    "--image FILE       the firmware image (*.bin); its SHA-256 is the first line\n"
    "--expect-sha256 HEX  refuse the image unless its file has this SHA-256 (exit 3,\n"
    "                   nothing sent)\n"
    "--any-model        with --all, also wait for modules of another model than the image's\n"
    "                   (otherwise they are not-applicable and not waited for)\n"
    "--force            with --mac, update a module of another model (otherwise refused)\n"
    "--json             one JSON object per target on standard output, each once its outcome\n"
    "                   is known: interface ifIndex mac ip model result percent seconds;\n"
    "                   result is updated, failed, timeout, not-applicable or interrupted\n"
    "--check            send nothing and start no service: after the scan, one line per\n"
    "                   target (with --json: interface ifIndex mac ip model result) whose\n"
    "                   result is would-update or not-applicable; exit 0, or 4 as without it\n"
    "--timeout S        give up after S seconds (default 300)\n"
    "--stall-timeout S  a module that asks nothing for S seconds has timed out (default 30;\n"
    "                   one told that never asks times out after 60)\n"
    "--port N           exactly this port for the firmware service (exit 5 when it is taken);\n"
    "                   without it, or with 0, 55357 or any free port when that one is taken\n"
    "--threads N        answer on N threads, each with its own socket on the port (default:\n"
    "                   the cores the program may use, up to 4)\n"
    "--seconds N        ticks of the scan cycle first (1 s each; default 10)\n"
    "--interface NAME   scan and update only on this interface\n"
    "Without --json, one progress line per module (redrawn in place on a terminal, else at\n"
    "most once a second), then each target's outcome.\n"
    "Exit status:\n"
    "  0    every target of the image's model updated\n"
    "  1    a target failed or timed out\n"
    "  2    invalid arguments or input, a MAC on two interfaces without --interface, or a\n"
    "       module of another model without --force; nothing sent\n"
    "  3    the image cannot be used, or its SHA-256 is not the one --expect-sha256 names\n"
    "  4    no module to update was found\n"
    "  5    the firmware service could not get its port\n"
    "  128+ the signal number, when interrupted by SIGINT or SIGTERM (outcomes written first)",
    RunUpdate,
};
