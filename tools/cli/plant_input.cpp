#include "tools/cli/plant_input.h"

#include <QFile>

#include "protocol/codec/device_info_text.h"
#include "protocol/plant/plant_records.h"
#include "tools/cli/command.h"
#include "tools/cli/display_text.h"

namespace {

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void ReportInvalid(const QString& message, const char* command, CPlantReport& report) {
    PrintError(QStringLiteral("vemo-cli %1: %2; nothing sent\n")
                   .arg(QLatin1String(command), VisibleText(message)));
    if (report.Json()) {
        report.Add({{}, {}, QStringLiteral("invalid"), {}, false, message});
    }
}

}  // namespace

std::optional<std::vector<PlantRow>> ReadPlantRows(const QString& path, const char* command,
                                                   CPlantReport& report) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReportInvalid(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()), command,
                      report);
        return std::nullopt;
    }
    // One byte past the limit is enough to refuse a file that is too large (or never ends).
    const QByteArray bytes = file.read(static_cast<qint64>(kPlantFileMaxBytes) + 1);
    PlantFile plant = ReadPlantFile(std::string_view(bytes.constData(), bytes.size()));
    if (plant.fault) {
        ReportInvalid(QStringLiteral("%1: line %2, column %3: %4")
                          .arg(path)
                          .arg(plant.fault->line)
                          .arg(plant.fault->column)
                          .arg(Utf8(PlantFileFaultText(*plant.fault))),
                      command, report);
        return std::nullopt;
    }
    return std::move(plant.rows);
}

std::vector<PlantModule> ScannedModules(const CScanSession& session) {
    return PlantModulesOf(session.Devices().Records(), [&session](const DeviceInfo_tag& record) {
        const NetworkInfo_tag* network = session.InterfaceOf(record.socket);
        return network != nullptr ? network->name : std::string();
    });
}

bool CheckSound(const PlantPlan& plan, const char* command, CPlantReport& report) {
    for (const PlantRefusal& refusal : plan.refusals) {
        const QString message =
            QStringLiteral("line %1: %2").arg(refusal.line).arg(Utf8(PlantRefusalText(refusal)));
        PrintError(
            QStringLiteral("vemo-cli %1: %2\n").arg(QLatin1String(command), VisibleText(message)));
        if (report.Json()) {
            report.Add({QString::fromStdString(FormatMac(refusal.mac)),
                        {},
                        QStringLiteral("refused"),
                        {},
                        false,
                        message});
        }
    }
    for (const PlantRefusal& warning : plan.warnings) {
        PrintError(QStringLiteral("vemo-cli %1: line %2: %3\n")
                       .arg(QLatin1String(command))
                       .arg(warning.line)
                       .arg(VisibleText(Utf8(PlantWarningText(warning)))));
    }
    if (!plan.Sound()) {
        PrintError(QStringLiteral("vemo-cli %1: the plan is refused; nothing sent\n")
                       .arg(QLatin1String(command)));
    }
    return plan.Sound();
}

bool StartPlant(const QString& path, const ScanOptions& scan, const char* command,
                CScanSession& session, CPlantReport& report, PlantStart& out, int& exitStatus) {
    std::optional<std::vector<PlantRow>> rows = ReadPlantRows(path, command, report);
    if (!rows) {
        exitStatus = kExitInvalidInput;
        return false;
    }
    out.rows = std::move(*rows);
    if (!OpenAndScan(session, scan, command, exitStatus)) {
        return false;
    }
    if (session.Devices().Count() == 0) {
        PrintError(QStringLiteral("vemo-cli %1: no module answered the scan; nothing sent\n")
                       .arg(QLatin1String(command)));
        exitStatus = kExitNothingFound;
        return false;
    }
    out.modules = ScannedModules(session);
    out.plan = MakePlantPlan(out.rows, out.modules);
    if (!CheckSound(out.plan, command, report)) {
        exitStatus = kExitInvalidInput;
        return false;
    }
    return true;
}
