#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "firmware/codec/applicable_model.h"
#include "firmware/codec/image_digest.h"
#include "firmware/update_campaign.h"
#include "firmware/update_job.h"
#include "firmware/update_target.h"
#include "firmware/update_tracking.h"
#include "firmware/who_is_told.h"
#include "platform/net/interface_name.h"
#include "protocol/codec/device_info_text.h"
#include "protocol/device_socket.h"
#include "tools/cli/campaign_options.h"
#include "tools/cli/cli_history.h"
#include "tools/cli/command.h"
#include "tools/cli/display_text.h"
#include "tools/cli/number_option.h"
#include "tools/cli/progress_board.h"
#include "tools/cli/quit_on_signal.h"
#include "tools/cli/record_choice.h"
#include "tools/cli/scan_options.h"
#include "tools/cli/scan_session.h"
#include "tools/cli/service_session.h"
#include "tools/cli/threaded_service.h"
#include "tools/cli/update_outcome_text.h"

namespace {

constexpr int kTerminalRefreshMs = 250;
constexpr int kPlainRefreshMs = 1000;
constexpr int kDefaultTimeoutSeconds = 300;
constexpr int kMaxTimeoutSeconds = 24 * 3600;
// The tracking's own default, in the option's unit.
constexpr int kDefaultStallSeconds = static_cast<int>(CUpdateTracking::Timeouts{}.stallMs / 1000);
constexpr int kDefaultConfirmSeconds =
    static_cast<int>(CUpdateTracking::Timeouts{}.confirmMs / 1000);

struct UpdateArguments {
    QString image;
    std::optional<std::string> expectedSha256;
    bool all = false;
    std::array<uint8_t, 6> mac{};
    int timeoutSeconds = kDefaultTimeoutSeconds;
    int stallSeconds = kDefaultStallSeconds;
    int confirmSeconds = kDefaultConfirmSeconds;
    bool confirm = true;
    bool json = false;
    bool anyModel = false;
    bool force = false;
    bool check = false;
    CampaignRules campaign;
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
    add("confirm-timeout", "A module not heard again S seconds after its fetch is unconfirmed.",
        "S");
    add("no-confirm", "A module that fetched whole is done (fetched): no wait for its answer.");
    add("json", "One JSON object per module on standard output.");
    add("any-model", "With --all: wait for modules of every model.");
    add("force", "With --mac: update a module of another model.");
    add("check", "Send nothing: print which modules would be updated.");
    AddExpectSha256Option(parser);
    AddCampaignOptions(parser);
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
        !ReadWholeNumberOption(parser, "update", "confirm-timeout", kMaxTimeoutSeconds,
                               out.confirmSeconds) ||
        !ReadServicePortOption(parser, "update", ServicePortChoice{}, out.port) ||
        !ReadThreadsOption(parser, "update", out.threads) ||
        !ReadExpectSha256Option(parser, "update", out.expectedSha256) ||
        !ReadCampaignOptions(parser, out.campaign)) {
        return false;
    }
    out.image = parser.value(QStringLiteral("image"));
    out.all = parser.isSet(QStringLiteral("all"));
    out.json = parser.isSet(QStringLiteral("json"));
    out.anyModel = parser.isSet(QStringLiteral("any-model"));
    out.force = parser.isSet(QStringLiteral("force"));
    out.check = parser.isSet(QStringLiteral("check"));
    out.confirm = !parser.isSet(QStringLiteral("no-confirm"));
    out.campaign.confirmMs = out.confirmSeconds * int64_t{1000};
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

// Every record the scan found.
int ChooseAll(const CScanSession& session, std::vector<DeviceInfo_tag>& out) {
    out = session.Devices().Records();
    if (out.empty()) {
        PrintError(QStringLiteral("vemo-cli update: no module answered the scan\n"));
        return kExitNothingFound;
    }
    return kExitOk;
}

// The one record of the MAC (--interface chooses when it answered on several); a module of
// another model is not ours to guess about.
int ChooseOne(const CScanSession& session, const UpdateArguments& options,
              const FirmwareImage_tag& image, std::vector<DeviceInfo_tag>& out) {
    int status = kExitOk;
    const DeviceInfo_tag* record =
        PickRecord(session, options.mac, options.scan.interface, "update", status);
    if (record == nullptr) {
        return status;
    }
    if (!options.force && !ImageFitsModel(image, record->model)) {
        PrintError(QStringLiteral("vemo-cli update: module %1 reports model '%2', the image is for "
                                  "'%3'; nothing sent (--force sends it anyway)\n")
                       .arg(MacText(options.mac), ModelText(record->model),
                            ModelText(image.Payload(image.applicableModel))));
        return kExitInvalidInput;
    }
    out.push_back(*record);
    return kExitOk;
}

int ChooseRecords(const CScanSession& session, const UpdateArguments& options,
                  const FirmwareImage_tag& image, std::vector<DeviceInfo_tag>& out) {
    return options.all ? ChooseAll(session, out) : ChooseOne(session, options, image, out);
}

// Writes each module's outcome line (with --json) once it is final, and ends the wait once no
// module is still updating.
class CUpdateWatch {
public:
    CUpdateWatch(const CUpdateJob& job, bool json, QEventLoop& loop)
        : m_job(job), m_json(json), m_loop(loop) {}

    void OnChanged() {
        WriteFinalLines();
        if (m_job.Tracking().OpenCount() == 0) {
            m_loop.quit();
        }
    }
    void WriteFinalLines() {
        const CUpdateTracking& tracking = m_job.Tracking();
        m_written.resize(tracking.Count(), false);
        for (size_t i = 0; i < tracking.Count(); ++i) {
            if (tracking.Outcome(i).final && !m_written[i]) {
                m_written[i] = true;
                if (m_json) {
                    PrintOut(OutcomeJsonLine(tracking.Target(i), tracking.Outcome(i),
                                             m_job.Attempts(i)));
                }
            }
        }
    }

private:
    const CUpdateJob& m_job;
    bool m_json;
    QEventLoop& m_loop;
    std::vector<bool> m_written;
};

// Without --json: every module's outcome, then one line that sums them up. The exit status.
// What was left alone, for the summary line: " (2 current, 1 newer than the image, 3 of another
// model left alone)", or nothing.
QString LeftAlone(size_t current, size_t newer, size_t otherModel) {
    QStringList parts;
    if (current > 0) {
        parts << QStringLiteral("%1 current").arg(current);
    }
    if (newer > 0) {
        parts << QStringLiteral("%1 newer than the image").arg(newer);
    }
    if (otherModel > 0) {
        parts << QStringLiteral("%1 of another model").arg(otherModel);
    }
    return parts.isEmpty()
               ? QString()
               : QStringLiteral(" (%1 left alone)").arg(parts.join(QStringLiteral(", ")));
}

// A module that came back on another version than the image's is named with the version it runs.
void SayWhatCameBack(const UpdateTarget_tag& target, const TargetOutcome& outcome,
                     const std::optional<std::array<uint8_t, 3>>& imageVersion) {
    if (outcome.result != UpdateResult::Failed || !outcome.versionAfter || !imageVersion) {
        return;
    }
    PrintError(QStringLiteral("vemo-cli update: %1 on %2 came back running %3, not the image's "
                              "%4: it did not take the image\n")
                   .arg(MacText(target.mac),
                        VisibleText(QString::fromStdString(target.interfaceName)),
                        QString::fromStdString(FormatVersion(*outcome.versionAfter)),
                        QString::fromStdString(FormatVersion(*imageVersion))));
}

// Without --json: every module's outcome, then one line that sums them up. The exit status.
int ReportOutcomes(const CUpdateJob& job, const UpdateArguments& options, int signal,
                   const std::optional<std::array<uint8_t, 3>>& imageVersion) {
    const CUpdateTracking& tracking = job.Tracking();
    size_t updated = 0;
    size_t otherModel = 0;
    size_t current = 0;
    size_t newer = 0;
    for (size_t i = 0; i < tracking.Count(); ++i) {
        const UpdateResult result = tracking.Outcome(i).result;
        updated += result == UpdateResult::Updated || result == UpdateResult::Fetched ? 1 : 0;
        otherModel += result == UpdateResult::NotApplicable ? 1 : 0;
        current += result == UpdateResult::Current ? 1 : 0;
        newer += result == UpdateResult::Newer ? 1 : 0;
        if (!options.json) {
            PrintOut(OutcomePlainLine(tracking.Target(i), tracking.Outcome(i)));
        }
        SayWhatCameBack(tracking.Target(i), tracking.Outcome(i), imageVersion);
        if (result == UpdateResult::Newer) {
            const UpdateTarget_tag& target = tracking.Target(i);
            PrintError(QStringLiteral("vemo-cli update: %1 on %2 reports %3, newer than the "
                                      "image; not told (--allow-downgrade tells it)\n")
                           .arg(MacText(target.mac),
                                VisibleText(QString::fromStdString(target.interfaceName)),
                                QString::fromStdString(FormatVersion(target.version))));
        }
    }
    for (const FetchKey& stranger : tracking.UnclaimedFinishers()) {
        PrintError(QStringLiteral("vemo-cli update: %1 fetched the image but is none of the "
                                  "modules the scan found\n")
                       .arg(QString::fromStdString(RequesterText(stranger.ip, stranger.port))));
    }
    const size_t told = tracking.Count() - otherModel - current - newer;
    const QString alone = LeftAlone(current, newer, otherModel);
    if (signal != 0) {
        PrintError(QStringLiteral("vemo-cli update: interrupted; %1 of %2 module(s) updated%3\n")
                       .arg(updated)
                       .arg(told)
                       .arg(alone));
        return kExitSignalBase + signal;
    }
    if (updated == told) {
        Say(options, QStringLiteral("all %1 module(s) updated%2\n").arg(updated).arg(alone));
        return kExitOk;
    }
    PrintError(QStringLiteral("vemo-cli update: %1 of %2 module(s) not updated%3\n")
                   .arg(told - updated)
                   .arg(told)
                   .arg(alone));
    return kExitFailed;
}

// Modules of another model only: nothing to update, and every one of them said so.
int ReportNothingApplicable(const std::vector<DeviceInfo_tag>& records,
                            const UpdateArguments& options) {
    for (const DeviceInfo_tag& record : records) {
        TargetOutcome outcome;
        outcome.result = UpdateResult::NotApplicable;
        outcome.final = true;
        options.json ? PrintOut(OutcomeJsonLine(TargetOfRecord(record), outcome, 0))
                     : PrintOut(OutcomePlainLine(TargetOfRecord(record), outcome));
    }
    PrintError(
        QStringLiteral("vemo-cli update: no module of the image's model answered the scan "
                       "(--any-model updates them anyway)\n"));
    return kExitNothingFound;
}

// --check: each module's line as the update would treat it; nothing sent, no service started.
// --mac tells its module whatever the model; --all waits for those the job would wait for.
int ReportWouldUpdate(const std::vector<DeviceInfo_tag>& records, const FirmwareImage_tag& image,
                      const UpdateArguments& options) {
    size_t told = 0;
    for (const DeviceInfo_tag& record : records) {
        const bool waited = !options.all || WaitsForRecord(image, record, options.anyModel);
        const auto alone =
            WhyNotTold(record, waited, ImageVersion(image), options.campaign.versions);
        told += alone ? 0 : 1;
        PrintOut(options.json ? CheckJsonLine(TargetOfRecord(record), alone)
                              : CheckPlainLine(TargetOfRecord(record), alone));
    }
    Say(options, QStringLiteral("%1 of %2 module(s) would be updated; nothing sent\n")
                     .arg(told)
                     .arg(records.size()));
    return kExitOk;
}

bool AnyApplicable(const std::vector<DeviceInfo_tag>& records, const FirmwareImage_tag& image,
                   const UpdateArguments& options) {
    return !options.all || std::any_of(records.begin(), records.end(), [&](const auto& record) {
        return WaitsForRecord(image, record, options.anyModel);
    });
}

// The progress board names a module by MAC and address when its address is its own among the
// targets, else by the requester's address and port.
CProgressBoard::Labeller LabelByTarget(const std::vector<DeviceInfo_tag>& records) {
    return [&records](uint32_t ip, uint16_t port) {
        const auto at = [ip](const DeviceInfo_tag& record) { return record.ip == ip; };
        const auto match = std::find_if(records.begin(), records.end(), at);
        if (std::count_if(records.begin(), records.end(), at) != 1) {
            return RequesterText(ip, port);
        }
        return FormatMac(match->mac) + " " + FormatIp(ip);
    };
}

// --mac tells its one module by update-one, whatever its model (--force was checked).
void Tell(CUpdateJob& job, CScanSession& session, const std::vector<DeviceInfo_tag>& records,
          const UpdateArguments& options) {
    CampaignRules rules = options.campaign;
    if (!options.all) {
        rules.waves.maxParallel = 1;
    }
    job.TellCampaign(session.Sockets(), records, options.anyModel || !options.all, rules);
}

// Requests the service left unanswered, by whom.
void ReportUnserved(const CUpdateJob& job) {
    for (const CUpdateJob::UnservedRequester& requester : job.Unserved()) {
        PrintError(QStringLiteral("vemo-cli update: unlisted requester %1 on %2: %3 request(s) "
                                  "not answered (--serve-unlisted answers them)\n")
                       .arg(QString::fromStdString(FormatIp(requester.ip)),
                            VisibleText(QString::fromStdString(InterfaceName(requester.ifIndex))))
                       .arg(requester.requests));
    }
}

// Waits until no module updates any more, the time is up or a signal comes; then stops the
// service and settles what is still open. The signal caught, 0 for none.
int WaitForModules(CUpdateJob& job, const UpdateArguments& options, CProgressBoard& board,
                   bool terminal) {
    QEventLoop loop;
    CUpdateWatch watch(job, options.json, loop);
    job.OnChanged([&watch] { watch.OnChanged(); });
    watch.WriteFinalLines();  // those not waited for are final at once
    CQuitOnSignal quitOnSignal(loop);
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, &loop, [&board] { board.Refresh(); });
    refresh.start(terminal ? kTerminalRefreshMs : kPlainRefreshMs);
    QTimer::singleShot(options.timeoutSeconds * 1000, &loop, &QEventLoop::quit);
    if (job.Tracking().OpenCount() > 0) {
        loop.exec();
    }
    job.Finish(quitOnSignal.Caught() ? UpdateResult::Interrupted : UpdateResult::Timeout);
    job.OnChanged({});
    board.Refresh();
    watch.WriteFinalLines();
    return quitOnSignal.Signal();
}

int RunUpdate(const QStringList& arguments) {
    UpdateArguments options;
    if (!ReadUpdateArguments(arguments, options)) {
        return kExitInvalidInput;
    }
    FirmwareImage_tag image;  // before the scan, so that a bad file is said at once
    if (!LoadServiceImage(image, options.image, "update", options.expectedSha256)) {
        return kExitImageUnusable;
    }
    Say(options,
        QStringLiteral("image SHA-256 %1\n").arg(QString::fromStdString(ImageSha256(image))));
    CScanSession session;
    if (!OpenAndScan(session, options.scan, "update")) {
        return kExitInvalidInput;
    }
    std::vector<DeviceInfo_tag> records;
    if (const int chosen = ChooseRecords(session, options, image, records); chosen != kExitOk) {
        return chosen;
    }
    if (!AnyApplicable(records, image, options)) {
        return ReportNothingApplicable(records, options);
    }
    if (options.check) {
        return ReportWouldUpdate(records, image, options);
    }
    Say(options, QStringLiteral("%1 module(s) to update\n").arg(records.size()));

    const bool terminal = !options.json && isatty(fileno(stdout));
    CProgressBoard board(options.json ? stderr : stdout, terminal, LabelByTarget(records));
    CUpdateJob job(&board, {.stallMs = options.stallSeconds * int64_t{1000},
                            .confirm = options.confirm,
                            .confirmMs = options.confirmSeconds * int64_t{1000}});
    session.OnAnswer(
        [&job](size_t, const DeviceInfo_tag& record) { job.OnModuleAnswered(record); });
    const auto imageVersion = ImageVersion(image);
    job.SetServeUnlisted(options.campaign.serveUnlisted);
    job.AllowRequesters(records);  // before the service's threads read whom it answers
    CCliHistory history("update");
    job.SetHistory(&history);
    if (!ServeImage(job, std::move(image), "update", options.port, options.threads,
                    options.json ? stderr : stdout)) {
        return kExitNoPort;
    }
    Tell(job, session, records, options);
    const int signal = WaitForModules(job, options, board, terminal);
    ReportUnserved(job);
    session.OnAnswer({});
    return ReportOutcomes(job, options, signal, imageVersion);
}

}  // namespace

extern const CliCommand kUpdateCommand = {
    "update",
    "--image FILE [--expect-sha256 HEX] (--all [--any-model] | --mac MAC [--force]) [--json]\n"
    "      [--check] [--reinstall] [--allow-downgrade] [--max-parallel N] [--max-fail N|N%]\n"
    "      [--retry K] [--serve-unlisted] [--timeout S] [--stall-timeout S]\n"
    "      [--confirm-timeout S] [--no-confirm] [--port N]\n"
    "      [--threads N] [--seconds N] [--interface NAME]",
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
    "                   is known: interface ifIndex mac ip model version result percent\n"
    "                   seconds attempts version_after; result is updated, failed, timeout,\n"
    "                   unconfirmed, fetched, not-applicable, current, newer, skipped or\n"
    "                   interrupted; attempts: the times it was told; version_after: the\n"
    "                   version it reported after the update, or null\n"
    "--check            send nothing and start no service: after the scan, one line per\n"
    "                   target (with --json: interface ifIndex mac ip model version result)\n"
    "                   whose result is would-update, not-applicable, current or newer; exit 0,\n"
    "                   or 4 as without it\n"
    "--reinstall        also tell modules that report the image's version (otherwise current)\n"
    "--allow-downgrade  also tell modules that report a newer version (otherwise newer, named\n"
    "                   on standard error as newer than the image)\n"
    "--max-parallel N   at most N modules fetching at once, each told by update-one through\n"
    "                   its own interface as another ends (without it: update-all on every\n"
    "                   interface, or update-one to each when some are left alone)\n"
    "--max-fail N|N%    tell nobody new once N modules (or N% of those to tell, rounded up)\n"
    "                   failed or timed out for good; the untold are skipped\n"
    "--retry K          tell a failed or timed-out module again, up to K more times\n"
    "--serve-unlisted   also answer requests from addresses no target reported (modules that\n"
    "                   fetch from an address other than their own); otherwise they go\n"
    "                   unanswered and are counted on standard error\n"
    "--timeout S        give up after S seconds (default 300)\n"
    "--stall-timeout S  a module that asks nothing for S seconds has timed out (default 30;\n"
    "                   one told that never asks times out after 60)\n"
    "--port N           exactly this port for the firmware service (exit 5 when it is taken);\n"
    "                   without it, or with 0, 55357 or any free port when that one is taken\n"
    "--threads N        answer on N threads, each with its own socket on the port (default:\n"
    "                   the cores the program may use, up to 4)\n"
    "--seconds N        ticks of the scan cycle first (1 s each; default 10)\n"
    "--interface NAME   scan and update only on this interface\n"
    "A module's fetch is done once the reply to its last request (the one at the end of the\n"
    "firmware) has gone 5 seconds without a repeat: a module that missed that reply asks\n"
    "again a fraction of a second later and keeps asking for a few seconds, so the service\n"
    "answers it for that long. Its place in a wave is free as soon as it has the whole\n"
    "image. Then the module restarts: the tool scans its interface every 2 s until it\n"
    "answers again (same MAC, same interface), counting from its last piece:\n"
    "  updated      it reports the image's version (for an image whose version section is\n"
    "               not 3 bytes, its answer alone confirms it, and the line says so)\n"
    "  failed       it reports another version after it was seen silent, or after 30 s:\n"
    "               it did not take the image (standard error names the version it runs)\n"
    "  unconfirmed  it was not heard again within --confirm-timeout (fetched whole)\n"
    "The tool ends only after the last module is done.\n"
    "--confirm-timeout S  how long a module may take to be heard again (default 120)\n"
    "--no-confirm       do not wait: a module that fetched whole is fetched, as without\n"
    "                   confirmation (version_after is null)\n"
    "Without --json, one progress line per module (redrawn in place on a terminal, else at\n"
    "most once a second), then each target's outcome.\n"
    "Every outcome is written to the history (see vemo-cli history).\n"
    "Exit status:\n"
    "  0    every target told updated (or fetched, with --no-confirm; current and newer\n"
    "       ones left alone count as done)\n"
    "  1    a target failed, timed out, was unconfirmed or was skipped\n"
    "  2    invalid arguments or input, a MAC on two interfaces without --interface, or a\n"
    "       module of another model without --force; nothing sent\n"
    "  3    the image cannot be used, or its SHA-256 is not the one --expect-sha256 names\n"
    "  4    no module to update was found\n"
    "  5    the firmware service could not get its port\n"
    "  128+ the signal number, when interrupted by SIGINT or SIGTERM (outcomes written first)",
    RunUpdate,
};
