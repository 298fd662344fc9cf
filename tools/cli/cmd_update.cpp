#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "firmware/campaign_options_text.h"
#include "firmware/codec/applicable_model.h"
#include "firmware/codec/image_digest.h"
#include "firmware/journaled_campaign.h"
#include "firmware/resume_plan.h"
#include "firmware/update_campaign.h"
#include "firmware/update_job.h"
#include "firmware/update_target.h"
#include "firmware/update_tracking.h"
#include "firmware/who_is_told.h"
#include "history/history_location.h"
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
    bool resume = false;
    int64_t resumeId = 0;  // 0: this user's last campaign that is not done or aborted
};

// With --resume, how this process serves and what it prints; the campaign keeps the rest.
constexpr const char* kResumeOptions[] = {"resume", "json", "image", "port", "threads"};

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
    add("resume", "Continue a campaign that did not finish (the last one, or the ID given).");
}

bool ReadResumeArguments(const QCommandLineParser& parser, UpdateArguments& out) {
    for (const QString& name : parser.optionNames()) {
        if (std::none_of(std::begin(kResumeOptions), std::end(kResumeOptions),
                         [&name](const char* allowed) { return name == QLatin1String(allowed); })) {
            PrintError(QStringLiteral("vemo-cli update: --resume takes only --json, --image, "
                                      "--port and --threads; the campaign keeps its other "
                                      "options, not --%1\n")
                           .arg(VisibleText(name)));
            return false;
        }
    }
    const QStringList ids = parser.positionalArguments();
    bool number = true;
    out.resume = true;
    out.resumeId = ids.isEmpty() ? 0 : ids.front().toLongLong(&number);
    if (ids.size() > 1 || !number || (!ids.isEmpty() && out.resumeId < 1)) {
        PrintError(
            QStringLiteral("vemo-cli update: --resume takes at most one campaign id, a "
                           "whole number (vemo-cli campaigns lists them)\n"));
        return false;
    }
    out.image = parser.value(QStringLiteral("image"));
    out.json = parser.isSet(QStringLiteral("json"));
    return true;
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
    if (parser.isSet(QStringLiteral("resume"))) {
        return ReadResumeArguments(parser, out);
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
    CUpdateWatch(const CUpdateJob& job, const CJournaledCampaign& campaign, bool json,
                 QEventLoop& loop)
        : m_job(job), m_campaign(campaign), m_json(json), m_loop(loop) {}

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
                    const uint32_t attempts =
                        m_job.Attempts(i) + m_campaign.EarlierAttempts(tracking.Target(i));
                    PrintOut(OutcomeJsonLine(tracking.Target(i), tracking.Outcome(i), attempts));
                }
            }
        }
    }

private:
    const CUpdateJob& m_job;
    const CJournaledCampaign& m_campaign;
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
                     const std::string& imageVersion) {
    if (outcome.result != UpdateResult::Failed || !outcome.versionAfter || imageVersion.empty()) {
        return;
    }
    PrintError(QStringLiteral("vemo-cli update: %1 on %2 came back running %3, not the image's "
                              "%4: it did not take the image\n")
                   .arg(MacText(target.mac),
                        VisibleText(QString::fromStdString(target.interfaceName)),
                        QString::fromStdString(FormatVersion(*outcome.versionAfter)),
                        QString::fromStdString(imageVersion)));
}

// How the wait ended: by itself, paused by a first signal, or cut short by a second.
struct WaitEnding {
    int signal = 0;  // the last one caught
    bool aborted = false;
};

// Without --json: every module's outcome, then one line that sums them up. The exit status.
int ReportOutcomes(const CUpdateJob& job, const UpdateArguments& options, WaitEnding ending,
                   int64_t campaign) {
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
        SayWhatCameBack(tracking.Target(i), tracking.Outcome(i), job.ImageVersionText());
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
    const QString resume =
        campaign > 0 ? QStringLiteral("; vemo-cli update --resume %1 continues").arg(campaign)
                     : QString();
    if (ending.aborted) {
        PrintError(QStringLiteral("vemo-cli update: interrupted; %1 of %2 module(s) updated%3%4\n")
                       .arg(updated)
                       .arg(told)
                       .arg(alone, resume));
        return kExitSignalBase + ending.signal;
    }
    if (job.CanaryFailed()) {
        PrintError(
            QStringLiteral("vemo-cli update: a module of the canary did not end updated; "
                           "nobody else was told\n"));
    }
    if (job.Paused()) {
        PrintError(QStringLiteral("vemo-cli update: paused; %1 of %2 module(s) updated%3%4\n")
                       .arg(updated)
                       .arg(told)
                       .arg(alone, resume));
        return kExitFailed;
    }
    if (updated == told) {
        Say(options, QStringLiteral("all %1 module(s) updated%2\n").arg(updated).arg(alone));
        return kExitOk;
    }
    PrintError(QStringLiteral("vemo-cli update: %1 of %2 module(s) not updated%3%4\n")
                   .arg(told - updated)
                   .arg(told)
                   .arg(alone, resume));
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
    // update-all would reach the modules a resume found updated: each is told on its own.
    if (options.resume && rules.waves.maxParallel == 0) {
        rules.waves.maxParallel = records.size();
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

// Waits until no module updates any more, the time is up or a second signal comes; the first
// signal pauses (nobody new is told, those told are served to their end). Then stops the service
// and settles what is still open.
WaitEnding WaitForModules(CUpdateJob& job, const CJournaledCampaign& campaign,
                          const UpdateArguments& options, CProgressBoard& board, bool terminal) {
    QEventLoop loop;
    CUpdateWatch watch(job, campaign, options.json, loop);
    job.OnChanged([&watch] { watch.OnChanged(); });
    watch.WriteFinalLines();  // those not waited for are final at once
    CQuitOnSignal quitOnSignal(loop);
    quitOnSignal.PauseFirst([&job, &options](int) {
        Say(options, QStringLiteral("pausing: nobody new is told; the modules told are served to "
                                    "their end (a second Ctrl+C aborts)\n"));
        job.Pause();
    });
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, &loop, [&board] { board.Refresh(); });
    refresh.start(terminal ? kTerminalRefreshMs : kPlainRefreshMs);
    QTimer::singleShot(options.timeoutSeconds * 1000, &loop, &QEventLoop::quit);
    if (job.Tracking().OpenCount() > 0) {
        loop.exec();
    }
    job.Finish(quitOnSignal.Ended() ? UpdateResult::Interrupted : UpdateResult::Timeout);
    job.OnChanged({});
    board.Refresh();
    watch.WriteFinalLines();
    return {quitOnSignal.Signal(), quitOnSignal.Ended()};
}

// What a resume needs to go on as the campaign would have: its rules and vemo-cli's own options.
std::string StoredOptions(const UpdateArguments& options) {
    CampaignOptions stored;
    AddCampaignRules(options.campaign, stored);
    if (options.all) {
        stored.emplace_back("all", "1");
    } else {
        stored.emplace_back("mac", FormatMac(options.mac));
    }
    if (options.anyModel) {
        stored.emplace_back("any-model", "1");
    }
    if (options.force) {
        stored.emplace_back("force", "1");
    }
    stored.emplace_back("timeout", std::to_string(options.timeoutSeconds));
    stored.emplace_back("stall-timeout", std::to_string(options.stallSeconds));
    stored.emplace_back("confirm-timeout", std::to_string(options.confirmSeconds));
    if (!options.confirm) {
        stored.emplace_back("no-confirm", "1");
    }
    stored.emplace_back("seconds", std::to_string(options.scan.seconds));
    if (!options.scan.interface.isEmpty()) {
        stored.emplace_back("interface", options.scan.interface.toStdString());
    }
    return FormatCampaignOptions(stored);
}

// The campaign's options back into `out`; false when the journal holds something else.
bool ReadStoredOptions(const std::string& text, UpdateArguments& out) {
    const auto stored = ParseCampaignOptions(text);
    const auto rules = stored ? CampaignRulesFromOptions(*stored) : std::nullopt;
    if (!rules) {
        return false;
    }
    out.campaign = *rules;
    const auto value = [&stored](const char* key) { return CampaignOption(*stored, key); };
    const auto number = [&value](const char* key, int max, int& into) {
        const auto text = value(key);
        bool ok = true;
        const int read = text ? QString::fromStdString(*text).toInt(&ok) : into;
        into = read;
        return ok && read >= 1 && read <= max;
    };
    out.all = value("all").has_value();
    out.anyModel = value("any-model").has_value();
    out.force = value("force").has_value();
    out.confirm = !value("no-confirm").has_value();
    const auto mac = value("mac");
    out.scan.interface = QString::fromStdString(value("interface").value_or(std::string()));
    return (out.all || (mac && ParseMac(*mac, out.mac))) &&
           number("timeout", kMaxTimeoutSeconds, out.timeoutSeconds) &&
           number("stall-timeout", kMaxTimeoutSeconds, out.stallSeconds) &&
           number("confirm-timeout", kMaxTimeoutSeconds, out.confirmSeconds) &&
           number("seconds", kMaxTimeoutSeconds, out.scan.seconds) &&
           (out.campaign.confirmMs = out.confirmSeconds * int64_t{1000}, true);
}

// The campaign's first line: its id (when the journal has it) and the image it hands out.
void SayCampaign(const UpdateArguments& options, int64_t campaign, const std::string& sha256) {
    const QString image = QStringLiteral("image SHA-256 %1\n").arg(QString::fromStdString(sha256));
    Say(options, campaign > 0 ? QStringLiteral("campaign %1: %2").arg(campaign).arg(image) : image);
}

// Serves, tells and waits; settled: targets of a resumed campaign, final without being told.
// The exit status.
int RunCampaign(FirmwareImage_tag image, CScanSession& session,
                const std::vector<DeviceInfo_tag>& records, const UpdateArguments& options,
                CJournaledCampaign& campaign, const std::vector<ResumePlan::Settled>& settled) {
    const bool terminal = !options.json && isatty(fileno(stdout));
    CProgressBoard board(options.json ? stderr : stdout, terminal, LabelByTarget(records));
    CUpdateJob job(&board, {.stallMs = options.stallSeconds * int64_t{1000},
                            .confirm = options.confirm,
                            .confirmMs = options.confirmSeconds * int64_t{1000}});
    session.OnAnswer(
        [&job](size_t, const DeviceInfo_tag& record) { job.OnModuleAnswered(record); });
    job.SetServeUnlisted(options.campaign.serveUnlisted);
    job.AllowRequesters(records);  // before the service's threads read whom it answers
    campaign.Attach(job);
    if (!records.empty()) {
        if (!ServeImage(job, std::move(image), "update", options.port, options.threads,
                        options.json ? stderr : stdout)) {
            campaign.End(false);
            return kExitNoPort;
        }
        Tell(job, session, records, options);
    }
    for (const ResumePlan::Settled& target : settled) {
        job.Settle(target.target, target.result);
    }
    const WaitEnding ending = WaitForModules(job, campaign, options, board, terminal);
    session.OnAnswer({});
    ReportUnserved(job);
    campaign.End(ending.aborted);
    return ReportOutcomes(job, options, ending, campaign.Id());
}

// The history's entry of a target that a resume settled without telling it.
HistoryEntry SettledEntry(const ResumePlan::Settled& settled, const FirmwareImage_tag& image) {
    const auto version = ImageVersion(image);
    HistoryEntry entry;
    entry.interface = settled.target.interfaceName;
    entry.mac = FormatMac(settled.target.mac);
    entry.address = FormatIp(settled.target.ip);
    entry.model = ModelText(settled.target.model).toStdString();
    entry.action = "update";
    entry.before = FormatVersion(settled.target.version);
    entry.after = version ? FormatVersion(*version) : std::string();
    entry.result = UpdateResultName(settled.result);
    entry.imageSha256 = ImageSha256(image);
    return entry;
}

// A canary that has let modules through has done its work; a resume does not ask it again.
void DropPassedCanary(const std::vector<CampaignTarget>& targets, CampaignRules& rules) {
    if (std::any_of(targets.begin(), targets.end(),
                    [](const CampaignTarget& target) { return target.result == "updated"; })) {
        rules.canary = 0;
    }
}

// --resume: the campaign's image (the same SHA-256, wherever the file now is) and options, its
// targets as the journal and a new scan find them.
int RunResume(UpdateArguments options) {
    CCliHistory history("update");
    CCampaignJournal journal(history);
    std::vector<CampaignSummary> campaigns;
    QString reason;
    if (!journal.List(campaigns, reason)) {
        PrintError(QStringLiteral("vemo-cli update: cannot read the history %1: %2\n")
                       .arg(history.Path(), reason));
        return kExitInvalidInput;
    }
    const auto chosen = std::find_if(campaigns.begin(), campaigns.end(), [&](const auto& c) {
        return options.resumeId > 0 ? c.id == options.resumeId
                                    : c.user == history.User() && c.state != CampaignState::Done &&
                                          c.state != CampaignState::Aborted;
    });
    if (chosen == campaigns.end()) {
        PrintError(options.resumeId > 0
                       ? QStringLiteral("vemo-cli update: there is no campaign %1 (vemo-cli "
                                        "campaigns lists them)\n")
                             .arg(options.resumeId)
                       : QStringLiteral("vemo-cli update: no campaign to resume: every one is done "
                                        "or aborted (vemo-cli campaigns lists them)\n"));
        return kExitInvalidInput;
    }
    const int64_t id = chosen->id;
    CampaignSummary summary;
    std::vector<CampaignTarget> targets;
    if (!journal.Load(id, summary, targets, reason) ||
        !ReadStoredOptions(summary.start.options, options)) {
        PrintError(QStringLiteral("vemo-cli update: campaign %1 cannot be read back%2\n")
                       .arg(id)
                       .arg(reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        return kExitInvalidInput;
    }
    const QString path =
        options.image.isEmpty() ? QString::fromStdString(summary.start.imagePath) : options.image;
    FirmwareImage_tag image;
    if (!LoadServiceImage(image, path, "update", summary.start.imageSha256)) {
        return kExitImageUnusable;
    }
    CJournaledCampaign campaign(history);
    if (!campaign.TakeUp(id, targets, reason)) {
        PrintError(
            QStringLiteral("vemo-cli update: cannot resume campaign %1: %2\n").arg(id).arg(reason));
        return kExitInvalidInput;
    }
    SayCampaign(options, id, summary.start.imageSha256);
    CScanSession session;
    if (!OpenAndScan(session, options.scan, "update")) {
        campaign.End(false);
        return kExitInvalidInput;
    }
    const ResumePlan plan = PlanResume(targets, session.Devices().Records(), ImageVersion(image));
    DropPassedCanary(targets, options.campaign);
    for (const ResumePlan::Settled& target : plan.settled) {
        if (target.changed) {
            campaign.Write(SettledEntry(target, image));
        }
    }
    Say(options, QStringLiteral("%1 of %2 module(s) to update\n")
                     .arg(plan.toTell.size())
                     .arg(targets.size()));
    return RunCampaign(std::move(image), session, plan.toTell, options, campaign, plan.settled);
}

int RunUpdate(const QStringList& arguments) {
    UpdateArguments options;
    if (!ReadUpdateArguments(arguments, options)) {
        return kExitInvalidInput;
    }
    if (options.resume) {
        return RunResume(std::move(options));
    }
    FirmwareImage_tag image;  // before the scan, so that a bad file is said at once
    if (!LoadServiceImage(image, options.image, "update", options.expectedSha256)) {
        return kExitImageUnusable;
    }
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
        SayCampaign(options, 0, ImageSha256(image));
        return ReportWouldUpdate(records, image, options);
    }
    CCliHistory history("update");
    CJournaledCampaign campaign(history);
    const CampaignStart start{QFileInfo(options.image).absoluteFilePath().toStdString(),
                              ImageSha256(image), StoredOptions(options)};
    SayCampaign(options, campaign.Begin(start, records), start.imageSha256);
    Say(options, QStringLiteral("%1 module(s) to update\n").arg(records.size()));
    return RunCampaign(std::move(image), session, records, options, campaign, {});
}

}  // namespace

extern const CliCommand kUpdateCommand = {
    "update",
    "--image FILE [--expect-sha256 HEX] (--all [--any-model] | --mac MAC [--force]) [--json]\n"
    "      [--check] [--reinstall] [--allow-downgrade] [--max-parallel N] [--max-fail N|N%]\n"
    "      [--retry K] [--canary N [--hold S]] [--serve-unlisted] [--timeout S]\n"
    "      [--stall-timeout S] [--confirm-timeout S] [--no-confirm] [--port N] [--threads N]\n"
    "      [--seconds N] [--interface NAME]\n"
    "   or: update --resume [ID] [--image FILE] [--json] [--port N] [--threads N]",
    "Scans, starts the firmware service and tells the modules to update; waits for each.",
    "Every record the scan found is one target: a MAC seen on two interfaces is two targets.\n"
    "--all goes out through every interface's socket; --mac through the socket of the\n"
    "interface the module answered on.\n"
    "--image FILE       the firmware image (*.bin); its SHA-256 is in the first line\n"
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
    "                   version it reported after the update, or null (attempts: over every\n"
    "                   run of the campaign)\n"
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
    "--canary N         tell N modules first (all at once, taken from each interface in\n"
    "                   turn) and the rest only once every one of them is updated; if one is\n"
    "                   not, nobody else is told (skipped, exit 1); --max-fail counts from them "
    "on\n"
    "--hold S           with --canary, wait S seconds more after the canary is updated\n"
    "--resume [ID]      continue a campaign that did not finish: ID, or this user's last one that\n"
    "                   is not done or aborted (see vemo-cli campaigns). Its image (the same\n"
    "                   SHA-256, else exit 3 before anything is sent; --image names a moved\n"
    "                   file) and options; after a scan, a target reporting the image's version "
    "is\n"
    "                   updated without being told, one not heard is timeout (the campaign stays\n"
    "                   resumable), the rest are told one by one. One line for every target;\n"
    "                   attempts counts every run. Other options are refused (exit 2)\n"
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
    "Every update is a campaign; its id is in the first line (campaign N: image SHA-256 ...).\n"
    "Its image, options and targets are written to the history before a module is told, each\n"
    "outcome before it is printed (see vemo-cli campaigns and vemo-cli history --campaign N).\n"
    "The first SIGINT or SIGTERM pauses: nobody new is told, modules already told are served\n"
    "to their end, the untold are skipped, the campaign is paused (exit 1; --resume goes on);\n"
    "a second one aborts at once (in-flight modules interrupted).\n"
    "Exit status:\n"
    "  0    every target told updated (or fetched, with --no-confirm; current and newer\n"
    "       ones left alone count as done)\n"
    "  1    a target failed, timed out, was unconfirmed or was skipped; paused by a first\n"
    "       signal; a canary module did not end updated\n"
    "  2    invalid arguments or input, a MAC on two interfaces without --interface, or a\n"
    "       module of another model without --force; with --resume: no such campaign, one\n"
    "       another process runs, or an option the campaign keeps; nothing sent\n"
    "  3    the image cannot be used, or its SHA-256 is not the one --expect-sha256 (or the\n"
    "       resumed campaign) names\n"
    "  4    no module to update was found\n"
    "  5    the firmware service could not get its port\n"
    "  128+ the signal number, when aborted by a second SIGINT or SIGTERM (outcomes written\n"
    "       first)",
    RunUpdate,
};
