#include <QFile>
#include <QSaveFile>
#include <map>

#include "protocol/codec/device_info_text.h"
#include "protocol/device_socket.h"
#include "protocol/plant/plant_records.h"
#include "protocol/plant/plant_rewrite.h"
#include "protocol/set_network_entry.h"
#include "tools/cli/checked_output.h"
#include "tools/cli/cli_history.h"
#include "tools/cli/command.h"
#include "tools/cli/number_option.h"
#include "tools/cli/plant_input.h"
#include "tools/cli/plant_report.h"
#include "tools/cli/scan_options.h"
#include "tools/cli/scan_session.h"

namespace {

constexpr int kDefaultTimeout = 30;
constexpr int kMaxTimeout = 3600;

struct ApplyArguments {
    QString file;
    ScanOptions scan;
    bool json = false;
    bool check = false;
    bool replace = false;
    QString writePlan;  // empty: no file written
    int timeout = kDefaultTimeout;
};

bool ReadApplyArguments(const QStringList& arguments, ApplyArguments& out) {
    QCommandLineParser parser;
    AddScanOptions(parser);
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print one JSON object per module.")});
    parser.addOption({QStringLiteral("check"), QStringLiteral("Send nothing; print the plan.")});
    parser.addOption({QStringLiteral("replace"),
                      QStringLiteral("Give missing modules' rows to their replacements.")});
    parser.addOption({QStringLiteral("write-plan"),
                      QStringLiteral("Write the plant file with the replacements' MACs."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("timeout"),
                      QStringLiteral("Seconds to wait for the modules to show their plan."),
                      QStringLiteral("S")});
    if (!ParseCommandLine(parser, "apply", arguments) ||
        !ReadScanOptions(parser, "apply", out.scan) ||
        !ReadWholeNumberOption(parser, "apply", "timeout", kMaxTimeout, out.timeout)) {
        return false;
    }
    if (parser.positionalArguments().size() != 1) {
        PrintError(QStringLiteral("vemo-cli apply: give exactly one plant file\n"));
        return false;
    }
    out.file = parser.positionalArguments().first();
    out.json = parser.isSet(QStringLiteral("json"));
    out.check = parser.isSet(QStringLiteral("check"));
    out.replace = parser.isSet(QStringLiteral("replace"));
    out.writePlan = parser.value(QStringLiteral("write-plan"));
    if (!out.writePlan.isEmpty() && !out.replace) {
        PrintError(
            QStringLiteral("vemo-cli apply: --write-plan writes the replacements' MACs: "
                           "give --replace too\n"));
        return false;
    }
    return true;
}

int TargetOf(const PlantStep& step, bool replace);

// The modules told to change, by their (socket, MAC), until each shows its row.
class CPendingChanges {
public:
    CPendingChanges(const PlantStart& start, const CScanSession& session, bool replace)
        : m_start(start) {
        for (size_t s = 0; s < start.plan.steps.size(); ++s) {
            const int module = TargetOf(start.plan.steps[s], replace);
            if (module >= 0) {
                m_pending.emplace(Key(session.Devices()[static_cast<size_t>(module)]), s);
            }
        }
    }

    const std::map<std::pair<const CDeviceSocket*, std::array<uint8_t, 6>>, size_t>& Pending()
        const {
        return m_pending;
    }

    // Settles the record's module when it now shows its row; true once none is left.
    bool Settle(const DeviceInfo_tag& record, const std::string& interface) {
        const auto found = m_pending.find(Key(record));
        if (found != m_pending.end()) {
            const PlantStep& step = m_start.plan.steps[found->second];
            const PlantRow& row = m_start.rows[static_cast<size_t>(step.row)];
            if (PlantChanges(row, PlantModuleOf(record, interface)).empty()) {
                m_pending.erase(found);
            }
        }
        return m_pending.empty();
    }

    bool IsPending(const DeviceInfo_tag& record) const { return m_pending.count(Key(record)) > 0; }

private:
    static std::pair<const CDeviceSocket*, std::array<uint8_t, 6>> Key(
        const DeviceInfo_tag& record) {
        return {record.socket, record.mac};
    }

    const PlantStart& m_start;
    std::map<std::pair<const CDeviceSocket*, std::array<uint8_t, 6>>, size_t> m_pending;
};

// The module a step sends a command to: a change's own, or with --replace a missing module's
// replacement; -1 for none.
int TargetOf(const PlantStep& step, bool replace) {
    if (step.action == PlantAction::kChange) {
        return step.module;
    }
    if (replace && step.action == PlantAction::kMissing) {
        return step.replacement;
    }
    return -1;
}

std::string InterfaceName(const CScanSession& session, const DeviceInfo_tag& record) {
    const NetworkInfo_tag* network = session.InterfaceOf(record.socket);
    return network != nullptr ? network->name : std::string();
}

// Sends each change through the socket its module answered on, and writes it to the history.
void SendChanges(const PlantStart& start, const CScanSession& session, bool replace) {
    CCliHistory history("apply");
    for (const PlantStep& step : start.plan.steps) {
        if (const int module = TargetOf(step, replace); module >= 0) {
            const DeviceInfo_tag& found = session.Devices()[static_cast<size_t>(module)];
            const DeviceInfo_tag sent = CommandRecord(found, step.settings);
            found.socket->SendSetNetwork(sent);
            history.Write(SetNetworkEntry(found, sent, InterfaceName(session, found)));
        }
    }
}

// What a module that did not settle shows now, by the fields it was to change.
QString ShownText(const PlantStep& step, const PlantStart& start, const DeviceInfo_tag& now,
                  const std::string& interface) {
    const PlantRow& row = start.rows[static_cast<size_t>(step.row)];
    QStringList shown;
    for (const PlantChange& change : PlantChanges(row, PlantModuleOf(now, interface))) {
        shown << QStringLiteral("%1 %2").arg(
            QLatin1String(PlantFieldKey(change.field)),
            QString::fromUtf8(change.from.data(), static_cast<qsizetype>(change.from.size())));
    }
    return QStringLiteral("shows ") + shown.join(QStringLiteral(", "));
}

// Each step as it ended; the replacements that took, for --write-plan.
int ReportApplied(const PlantStart& start, const CScanSession& session,
                  const CPendingChanges& pending, bool replace, CPlantReport& report,
                  std::vector<PlantMacChange>& replaced) {
    bool allMatch = true;
    for (const PlantStep& step : start.plan.steps) {
        PlantLine line = LineOfStep(step, start.rows, start.modules);
        const int module = TargetOf(step, replace);
        if (module >= 0) {
            const DeviceInfo_tag& found = session.Devices()[static_cast<size_t>(module)];
            line.changed = true;
            if (pending.IsPending(found)) {
                line.action = QStringLiteral("failed");
                line.msg = ShownText(step, start, found, InterfaceName(session, found));
                allMatch = false;
            } else if (step.action == PlantAction::kMissing) {
                line.action = QStringLiteral("replaced");
                const PlantRow& row = start.rows[static_cast<size_t>(step.row)];
                replaced.push_back({row.line, row.mac, found.mac});
            } else {
                line.action = QStringLiteral("changed");
            }
        } else if (step.action == PlantAction::kMissing) {
            allMatch = false;
        }
        report.Add(std::move(line));
    }
    return allMatch ? kExitOk : kExitFailed;
}

// The input with the replacements' MACs, written beside the target and renamed over it.
bool WritePlan(const QString& input, const QString& target,
               const std::vector<PlantMacChange>& replaced) {
    QFile in(input);
    QString reason;
    if (in.open(QIODevice::ReadOnly)) {
        // No more than the plan's own reading took: a file grown past that has changed.
        const QByteArray bytes = in.read(static_cast<qint64>(kPlantFileMaxBytes) + 1);
        size_t notFound = 0;
        const std::string text = PlantFileWithMacs(
            std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), replaced,
            notFound);
        const bool changed =
            notFound != 0 || static_cast<size_t>(bytes.size()) > kPlantFileMaxBytes;
        QSaveFile out(target);
        if (!changed && out.open(QIODevice::WriteOnly) &&
            out.write(text.data(), static_cast<qint64>(text.size())) ==
                static_cast<qint64>(text.size()) &&
            out.commit()) {
            return true;
        }
        reason =
            changed ? QStringLiteral("%1 changed since it was read").arg(input) : out.errorString();
    } else {
        reason = in.errorString();
    }
    PrintError(QStringLiteral("vemo-cli apply: cannot write %1: %2\n").arg(target, reason));
    return false;
}

int RunApply(const QStringList& arguments) {
    ApplyArguments apply;
    if (!ReadApplyArguments(arguments, apply)) {
        return kExitInvalidInput;
    }
    CCheckedOutput out(stdout);
    CPlantReport report(apply.json, out);
    CScanSession session;
    PlantStart start;
    int status = kExitOk;
    if (!StartPlant(apply.file, apply.scan, "apply", session, report, start, status)) {
        // nothing sent
    } else if (apply.check) {
        for (const PlantStep& step : start.plan.steps) {
            report.Add(LineOfStep(step, start.rows, start.modules));
        }
        status = start.plan.Matches() ? kExitOk : kExitFailed;
    } else {
        CPendingChanges pending(start, session, apply.replace);
        if (!pending.Pending().empty()) {
            SendChanges(start, session, apply.replace);
            session.ScanUntil(apply.timeout, [&](const DeviceInfo_tag& record) {
                return pending.Settle(record, InterfaceName(session, record));
            });
        }
        std::vector<PlantMacChange> replaced;
        status = ReportApplied(start, session, pending, apply.replace, report, replaced);
        if (!apply.writePlan.isEmpty() && !WritePlan(apply.file, apply.writePlan, replaced)) {
            status = status == kExitOk ? kExitFailed : status;
        }
    }
    report.End();
    if (!report.Summary().isEmpty() && status != kExitInvalidInput) {
        PrintError(report.Summary() + u'\n');
    }
    QString reason;
    if (!out.Finish(reason)) {
        PrintError(QStringLiteral("vemo-cli apply: cannot write the output: %1\n").arg(reason));
        return status == kExitOk ? kExitFailed : status;
    }
    return status;
}

}  // namespace

extern const CliCommand kApplyCommand = {
    "apply",
    "FILE [--check] [--json] [--replace [--write-plan NEW_FILE]] [--timeout S] [--seconds N]\n"
    "      [--interface NAME]",
    "Makes the plant match a plant file: sends only the changes, then checks them.",
    "FILE and the plan are as for plan (at most 100000 module lines, see plan --help); an\n"
    "invalid file or an unsound plan sends nothing.\n"
    "The set-network command goes only to the modules that differ, each through the\n"
    "interface it answered on; then apply scans until each shows its plan or --timeout\n"
    "passes, and reports each module: unchanged, changed, failed (not seen in its planned\n"
    "state; msg says what it shows), missing or unlisted. A second apply of the same file\n"
    "sends nothing. Each command sent is written to the history (see vemo-cli history).\n"
    "--check          send nothing; print the plan as plan does (action change for what\n"
    "                 would be sent)\n"
    "--json           one object per line with the keys mac, interface, action, changes,\n"
    "                 changed, msg, as for plan; changed is true when a command was sent\n"
    "--replace        a missing module's replacement (plan names it: the one unlisted module\n"
    "                 of the row's model on the row's interface) is sent the row's name and\n"
    "                 addressing; action replaced once it shows them, with the key\n"
    "                 replacement {\"old\": OLD, \"new\": NEW} on its line\n"
    "--write-plan NEW_FILE\n"
    "                 with --replace: write FILE with the replaced modules' new MACs, every\n"
    "                 other byte as it was, to NEW_FILE (written beside it and renamed; FILE\n"
    "                 itself only when named)\n"
    "--timeout S      seconds to wait for the changed modules (default 30)\n"
    "--seconds N, --interface NAME\n"
    "                 the first scan, as for scan\n"
    "Exit status: 0 every listed module matches the file at the end (with --check: already\n"
    "matches); 1 a module failed or is missing (with --check: changes are pending); 2\n"
    "invalid arguments or file, or an unsound plan (nothing sent); 4 no module answered;\n"
    "5 no socket could be opened.",
    RunApply,
};
