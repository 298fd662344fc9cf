#include "ui/update_report.h"

#include <QCoreApplication>
#include <map>
#include <utility>

#include "firmware/update_job.h"
#include "platform/dialog/list_control.h"
#include "platform/net/interface_name.h"
#include "protocol/codec/device_info_text.h"
#include "ui/column_layout.h"
#include "ui/device_row_text.h"

namespace {

constexpr ColumnLayout kColumns[] = {
    {QT_TRANSLATE_NOOP("ReportColumns", "接口"), 55, LVCFMT_LEFT},
    {QT_TRANSLATE_NOOP("ReportColumns", "模块MAC"), 145, LVCFMT_CENTER},
    {QT_TRANSLATE_NOOP("ReportColumns", "IP地址"), 100, LVCFMT_CENTER},
    {QT_TRANSLATE_NOOP("ReportColumns", "型号"), 75, LVCFMT_CENTER},
    {QT_TRANSLATE_NOOP("ReportColumns", "进度"), 50, LVCFMT_CENTER},
    {QT_TRANSLATE_NOOP("ReportColumns", "结果"), 80, LVCFMT_CENTER},
    {QT_TRANSLATE_NOOP("ReportColumns", "升级前版本"), 80, LVCFMT_CENTER},
};

constexpr qsizetype kExpectedRowLength = 64;

QString ResultText(UpdateResult result) {
    switch (result) {
        case UpdateResult::Updating:
            break;
        case UpdateResult::Updated:
        case UpdateResult::Fetched:
            return QCoreApplication::translate("CUpdateReport", "升级完成");
        case UpdateResult::Confirming:
            return QCoreApplication::translate("CUpdateReport", "待确认");
        case UpdateResult::Unconfirmed:
            return QCoreApplication::translate("CUpdateReport", "未确认");
        case UpdateResult::Failed:
        case UpdateResult::Interrupted:
            return QCoreApplication::translate("CUpdateReport", "升级失败");
        case UpdateResult::Timeout:
            return QCoreApplication::translate("CUpdateReport", "超时");
        case UpdateResult::NotApplicable:
            return QCoreApplication::translate("CUpdateReport", "不适用");
        case UpdateResult::Current:
            return QCoreApplication::translate("CUpdateReport", "已是最新");
        case UpdateResult::Newer:
            return QCoreApplication::translate("CUpdateReport", "版本较新");
        case UpdateResult::Skipped:
            return QCoreApplication::translate("CUpdateReport", "已跳过");
    }
    return QCoreApplication::translate("CUpdateReport", "升级中");
}

void Count(UpdateResult result, CUpdateReport::Counts& counts) {
    switch (result) {
        case UpdateResult::Updating:
            ++counts.updating;
            break;
        case UpdateResult::Updated:
        case UpdateResult::Fetched:
            ++counts.updated;
            break;
        case UpdateResult::Confirming:
            ++counts.confirming;
            break;
        case UpdateResult::Unconfirmed:
            ++counts.unconfirmed;
            break;
        case UpdateResult::Failed:
        case UpdateResult::Interrupted:
            ++counts.failed;
            break;
        case UpdateResult::Timeout:
            ++counts.timedOut;
            break;
        case UpdateResult::NotApplicable:
            ++counts.notApplicable;
            break;
        case UpdateResult::Current:
        case UpdateResult::Newer:
            ++counts.current;
            break;
        case UpdateResult::Skipped:
            ++counts.skipped;
            break;
    }
}

// The device texts of the list, over what the bookkeeping keeps of a record.
DeviceInfo_tag ShownRecord(const UpdateTarget_tag& target) {
    DeviceInfo_tag shown;
    shown.mac = target.mac;
    shown.ip = target.ip;
    shown.model = target.model;
    return shown;
}

// versionBefore: what the module reported before it was told; empty for an unlisted fetcher.
CListCtrl::Row RowOf(const QString& interfaceName, const QString& mac, uint32_t ip,
                     const QString& model, uint32_t percent, UpdateResult result,
                     const QString& versionBefore, int row) {
    ReportListModel::RowBuilder texts(kExpectedRowLength);
    texts.Add(interfaceName)
        .Add(mac)
        .Add(AddressText(ip))
        .Add(model)
        .Add(QStringLiteral("%1%").arg(percent))
        .Add(ResultText(result))
        .Add(versionBefore);
    return texts.Take(static_cast<uintptr_t>(row));
}

}  // namespace

CUpdateReport::CUpdateReport(CUpdateJob& job, CListCtrl& list, QObject* parent)
    : QObject(parent), m_job(job), m_list(list) {
    LayOutReportColumns(m_list, kColumns);
    m_list.SetRowMarks(this);
    m_job.OnChanged([this] { ShowRows(); });
}

QColor CUpdateReport::TextColor(uintptr_t /*data*/) const {
    return {};
}

QString CUpdateReport::ToolTip(uintptr_t data) const {
    const CUpdateTracking& tracking = m_job.Tracking();
    if (data >= tracking.Count()) {
        return {};
    }
    const TargetOutcome& outcome = tracking.Outcome(data);
    if (outcome.result != UpdateResult::Failed || !outcome.versionAfter) {
        return {};
    }
    return QCoreApplication::translate("CUpdateReport", "重启后仍为 %1")
        .arg(QString::fromStdString(FormatVersion(*outcome.versionAfter)));
}

CUpdateReport::~CUpdateReport() {
    m_list.SetRowMarks(nullptr);
    m_job.OnChanged({});
}

QString CUpdateReport::CountsText(const Counts& counts) {
    QString text = tr("升级完成 %1 · 升级中 %2 · 升级失败 %3 · 超时 %4 · 不适用 %5")
                       .arg(counts.updated)
                       .arg(counts.updating)
                       .arg(counts.failed)
                       .arg(counts.timedOut)
                       .arg(counts.notApplicable);
    // Confirmation, a campaign's own outcomes, when there are such.
    if (counts.confirming > 0) {
        text += QCoreApplication::translate("CUpdateReport", " · 待确认 %1").arg(counts.confirming);
    }
    if (counts.unconfirmed > 0) {
        text +=
            QCoreApplication::translate("CUpdateReport", " · 未确认 %1").arg(counts.unconfirmed);
    }
    if (counts.current > 0) {
        text += tr(" · 无需升级 %1").arg(counts.current);
    }
    if (counts.skipped > 0) {
        text += tr(" · 已跳过 %1").arg(counts.skipped);
    }
    return text;
}

void CUpdateReport::ShowRows() {
    const CUpdateTracking& tracking = m_job.Tracking();
    const size_t targets = tracking.Count();
    const bool wasUpdating = m_counts.updating > 0;
    const size_t before = m_targetsShown;
    m_counts = {};
    std::vector<CListCtrl::Row> unlisted = UnlistedFetchers(static_cast<int>(targets), m_job.Now());
    if (targets < m_targetsShown ||
        targets + unlisted.size() < static_cast<size_t>(m_list.GetItemCount())) {
        m_list.DeleteAllItems();  // a new update began
        m_shown.clear();
    }
    m_targetsShown = targets;
    for (size_t i = 0; i < targets; ++i) {
        const UpdateTarget_tag& target = tracking.Target(i);
        const TargetOutcome& outcome = tracking.Outcome(i);
        const DeviceInfo_tag shown = ShownRecord(target);
        Count(outcome.result, m_counts);
        DeviceInfo_tag before;
        before.version = m_job.ReportedVersion(i);
        ShowRow(static_cast<int>(i),
                RowOf(QString::fromStdString(target.interfaceName), MacText(shown), shown.ip,
                      ModelText(shown), outcome.percent, outcome.result, VersionText(before),
                      static_cast<int>(i)));
    }
    for (CListCtrl::Row& row : unlisted) {
        ShowRow(static_cast<int>(row.data), std::move(row));
    }
    emit Changed(targets != before || (!wasUpdating && m_counts.updating > 0));
}

void CUpdateReport::ShowRow(int row, CListCtrl::Row texts) {
    const size_t index = static_cast<size_t>(row);
    if (index < m_shown.size() && row < m_list.GetItemCount()) {
        if (m_shown[index] != texts.cells) {
            m_shown[index] = texts.cells;
            m_list.SetItemRow(row, std::move(texts));
        }
        return;
    }
    m_shown.resize(index + 1);
    m_shown[index] = texts.cells;
    std::vector<CListCtrl::Row> one;
    one.push_back(std::move(texts));
    m_list.InsertItems(row, std::move(one));
}

// One row per (interface, address), with its latest fetch; the interface is named as the
// targets on it are, or as the main window's sockets know it.
std::vector<CListCtrl::Row> CUpdateReport::UnlistedFetchers(int firstRow, int64_t nowMs) {
    const CUpdateTracking& tracking = m_job.Tracking();
    std::map<uint32_t, QString> interfaceNames;
    for (size_t i = 0; i < tracking.Count(); ++i) {
        interfaceNames.emplace(tracking.Target(i).ifIndex,
                               QString::fromStdString(tracking.Target(i).interfaceName));
    }
    std::vector<std::pair<uint32_t, uint32_t>> order;  // interface, address
    std::map<std::pair<uint32_t, uint32_t>, UnclaimedFetch> latest;
    for (const UnclaimedFetch& fetch : tracking.Unclaimed(nowMs)) {
        const std::pair<uint32_t, uint32_t> key{fetch.key.ifIndex, fetch.key.ip};
        if (latest.insert_or_assign(key, fetch).second) {
            order.push_back(key);
        }
    }
    std::vector<CListCtrl::Row> rows;
    int row = firstRow;
    for (const auto& key : order) {
        const UnclaimedFetch& fetch = latest.at(key);
        const auto named = interfaceNames.find(key.first);
        QString name = named != interfaceNames.end() ? named->second : QString();
        if (name.isEmpty()) {
            name = QString::fromStdString(InterfaceName(key.first));
        }
        Count(fetch.result, m_counts);
        rows.push_back(RowOf(name.isEmpty() ? QString::number(key.first) : name, tr("未列出的设备"),
                             key.second, QString(), fetch.percent, fetch.result, QString(), row));
        ++row;
    }
    // Those the service did not answer: no target reported their address on that interface.
    for (const CUpdateJob::UnservedRequester& requester : m_job.Unserved()) {
        const auto named = interfaceNames.find(requester.ifIndex);
        QString name = named != interfaceNames.end() ? named->second : QString();
        if (name.isEmpty()) {
            name = QString::fromStdString(InterfaceName(requester.ifIndex));
        }
        ReportListModel::RowBuilder texts(kExpectedRowLength);
        texts.Add(name.isEmpty() ? QString::number(requester.ifIndex) : name)
            .Add(tr("未列出的设备"))
            .Add(AddressText(requester.ip))
            .Add(QString())
            .Add(QString())
            .Add(tr("未提供"))
            .Add(QString());
        rows.push_back(texts.Take(static_cast<uintptr_t>(row)));
        ++row;
    }
    return rows;
}
