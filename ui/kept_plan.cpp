#include "ui/kept_plan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include "history/history_location.h"
#include "protocol/listed_addresses.h"
#include "protocol/plant/plant_records.h"

namespace {

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString FieldName(PlantField field) {
    switch (field) {
        case PlantField::kName:
            return QCoreApplication::translate("CKeptPlan", "模块名");
        case PlantField::kIpMode:
            return QStringLiteral("DHCP");
        case PlantField::kIp:
            return QCoreApplication::translate("CKeptPlan", "IP地址");
        case PlantField::kMask:
            return QCoreApplication::translate("CKeptPlan", "子网掩码");
        case PlantField::kGateway:
            break;
    }
    return QCoreApplication::translate("CKeptPlan", "默认网关");
}

}  // namespace

QString CKeptPlan::KeptPath() {
    return QFileInfo(HistoryPath()).dir().filePath(QStringLiteral("plan.csv"));
}

bool CKeptPlan::Keep(const std::string& bytes, std::vector<PlantRow> rows) {
    Hold(std::move(rows));
    const QString path = KeptPath();
    if (!PrepareHistoryFolder(QFileInfo(path).path())) {
        return false;
    }
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size()) &&
           file.commit();
}

void CKeptPlan::LoadKept() {
    QFile file(KeptPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray bytes = file.readAll();
    PlantFile plant = ReadPlantFile(std::string_view(bytes.constData(), bytes.size()));
    if (!plant.fault) {
        Hold(std::move(plant.rows));
    }
}

void CKeptPlan::Clear() {
    m_active = false;
    std::vector<PlantRow>().swap(m_rows);
    m_rowsByMac.clear();
    QFile::remove(KeptPath());
}

void CKeptPlan::Hold(std::vector<PlantRow> rows) {
    m_rows = std::move(rows);
    m_rowsByMac.clear();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_rowsByMac[MacNumber(m_rows[i].mac)].push_back(static_cast<int>(i));
    }
    m_active = true;
}

int CKeptPlan::RowOf(const std::array<uint8_t, 6>& mac, const std::string& interface) const {
    const auto found = m_rowsByMac.find(MacNumber(mac));
    if (found == m_rowsByMac.end()) {
        return -1;
    }
    for (const int row : found->second) {
        const std::string& planned = m_rows[static_cast<size_t>(row)].interface;
        if (planned.empty() || planned == interface) {
            return row;
        }
    }
    return -1;
}

std::vector<PlantChange> CKeptPlan::Differences(const DeviceInfo_tag& device,
                                                const std::string& interface) const {
    const int row = RowOf(device.mac, interface);
    if (row < 0) {
        return {};
    }
    return PlantChanges(m_rows[static_cast<size_t>(row)], PlantModuleOf(device, interface));
}

QString PlanDifferenceText(const std::vector<PlantChange>& changes) {
    QStringList parts;
    for (const PlantChange& change : changes) {
        parts << QCoreApplication::translate("CKeptPlan", "%1 %2（计划 %3）")
                     .arg(FieldName(change.field), Utf8(change.from), Utf8(change.to));
    }
    return parts.join(QCoreApplication::translate("CKeptPlan", "、"));
}
