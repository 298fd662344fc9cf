#include <map>

#include "protocol/codec/device_info_text.h"
#include "protocol/device_socket.h"
#include "protocol/plant/plant_records.h"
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
    int timeout = kDefaultTimeout;
};

bool ReadApplyArguments(const QStringList& arguments, ApplyArguments& out) {
    QCommandLineParser parser;
    AddScanOptions(parser);
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print one JSON object per module.")});
    parser.addOption({QStringLiteral("check"), QStringLiteral("Send nothing; print the plan.")});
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
    return true;
}

// The modules told to change, by their (socket, MAC), until each shows its row.
class CPendingChanges {
public:
    CPendingChanges(const PlantStart& start, const CScanSession& session) : m_start(start) {
        for (size_t s = 0; s < start.plan.steps.size(); ++s) {
            const PlantStep& step = start.plan.steps[s];
            if (step.action == PlantAction::kChange) {
                m_pending.emplace(Key(session.Devices()[static_cast<size_t>(step.module)]), s);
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

std::string InterfaceName(const CScanSession& session, const DeviceInfo_tag& record) {
    const NetworkInfo_tag* network = session.InterfaceOf(record.socket);
    return network != nullptr ? network->name : std::string();
}

// Sends each change through the socket its module answered on, and writes it to the history.
void SendChanges(const PlantStart& start, const CScanSession& session) {
    CCliHistory history("apply");
    for (const PlantStep& step : start.plan.steps) {
        if (step.action == PlantAction::kChange) {
            const DeviceInfo_tag& found = session.Devices()[static_cast<size_t>(step.module)];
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

int ReportApplied(const PlantStart& start, const CScanSession& session,
                  const CPendingChanges& pending, CPlantReport& report) {
    bool allMatch = true;
    for (const PlantStep& step : start.plan.steps) {
        PlantLine line = LineOfStep(step, start.rows, start.modules);
        if (step.action == PlantAction::kChange) {
            const DeviceInfo_tag& found = session.Devices()[static_cast<size_t>(step.module)];
            if (pending.IsPending(found)) {
                line.action = QStringLiteral("failed");
                line.msg = ShownText(step, start, found, InterfaceName(session, found));
                allMatch = false;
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
        CPendingChanges pending(start, session);
        if (!pending.Pending().empty()) {
            SendChanges(start, session);
            session.ScanUntil(apply.timeout, [&](const DeviceInfo_tag& record) {
                return pending.Settle(record, InterfaceName(session, record));
            });
        }
        status = ReportApplied(start, session, pending, report);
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
    "FILE [--check] [--json] [--timeout S] [--seconds N] [--interface NAME]",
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
    "--timeout S      seconds to wait for the changed modules (default 30)\n"
    "--seconds N, --interface NAME\n"
    "                 the first scan, as for scan\n"
    "Exit status: 0 every listed module matches the file at the end (with --check: already\n"
    "matches); 1 a module failed or is missing (with --check: changes are pending); 2\n"
    "invalid arguments or file, or an unsound plan (nothing sent); 4 no module answered;\n"
    "5 no socket could be opened.",
    RunApply,
};
