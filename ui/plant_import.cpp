#include "ui/plant_import.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>

#include "platform/dialog/window_owner.h"
#include "protocol/plant/plant_file.h"
#include "protocol/plant/plant_records.h"
#include "ui/lower_layer_texts.h"

QString ChoosePlantPath() {
    QFileDialog dialog(nullptr, QCoreApplication::translate("PlantImport", "导入计划"));
    TakeSafeOwner(&dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QCoreApplication::translate("PlantImport", "CSV 文件 (*.csv)"),
                           QCoreApplication::translate("PlantImport", "所有文件 (*)")});
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

bool LoadPlantImport(const QString& path, const CDeviceTable& devices,
                     const std::function<std::string(const DeviceInfo_tag&)>& interfaceName,
                     PlantImport& out, QString& problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QCoreApplication::translate("PlantImport", "无法读取文件 %1").arg(path);
        return false;
    }
    // One byte past the limit is enough to refuse a file that is too large (or never ends).
    const QByteArray bytes = file.read(static_cast<qint64>(kPlantFileMaxBytes) + 1);
    PlantFile plant = ReadPlantFile(std::string_view(bytes.constData(), bytes.size()));
    if (plant.fault) {
        const std::string text = PlantFileFaultTextShown(*plant.fault);
        problem = QCoreApplication::translate(
                      "PlantImport", "计划文件 %1 第 %2 行第 %3 列有误：%4\n没有发送任何设置。")
                      .arg(path)
                      .arg(plant.fault->line)
                      .arg(plant.fault->column)
                      .arg(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        return false;
    }
    out.rows = std::move(plant.rows);
    out.fileBytes.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    out.records = devices.Records();
    out.modules = PlantModulesOf(out.records, interfaceName);
    out.plan = MakePlantPlan(out.rows, out.modules);
    return true;
}
