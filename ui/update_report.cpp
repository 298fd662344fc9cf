#include "ui/update_report.h"

#include "firmware/update_job.h"
#include "platform/dialog/list_control.h"
#include "ui/column_layout.h"
#include "ui/device_row_text.h"

namespace {

constexpr ColumnLayout kColumns[] = {
    {"接口", 55, LVCFMT_LEFT},   {"模块MAC", 145, LVCFMT_CENTER}, {"IP地址", 100, LVCFMT_CENTER},
    {"型号", 75, LVCFMT_CENTER}, {"进度", 50, LVCFMT_CENTER},     {"结果", 80, LVCFMT_CENTER},
};

enum Column { kInterface, kMac, kIp, kModel, kProgress, kResult };

QString ResultText(UpdateResult result) {
    switch (result) {
        case UpdateResult::Updating:
            break;
        case UpdateResult::Updated:
            return QStringLiteral("升级完成");
        case UpdateResult::Failed:
        case UpdateResult::Interrupted:
            return QStringLiteral("升级失败");
        case UpdateResult::Timeout:
            return QStringLiteral("超时");
        case UpdateResult::NotApplicable:
            return QStringLiteral("不适用");
    }
    return QStringLiteral("升级中");
}

// The device texts of the list, over what the bookkeeping keeps of a record.
DeviceInfo_tag ShownRecord(const UpdateTarget_tag& target) {
    DeviceInfo_tag shown;
    shown.mac = target.mac;
    shown.ip = target.ip;
    shown.model = target.model;
    return shown;
}

}  // namespace

CUpdateReport::CUpdateReport(CUpdateJob& job, CListCtrl& list, QObject* parent)
    : QObject(parent), m_job(job), m_list(list) {
    LayOutReportColumns(m_list, kColumns);
    m_job.OnChanged([this] { ShowRows(); });
}

void CUpdateReport::ShowRows() {
    const CUpdateTracking& tracking = m_job.Tracking();
    const int rows = static_cast<int>(tracking.Count());
    if (m_list.GetItemCount() > rows) {
        m_list.DeleteAllItems();  // a new update began
    }
    for (int row = 0; row < rows; ++row) {
        const UpdateTarget_tag& target = tracking.Target(static_cast<size_t>(row));
        const TargetOutcome& outcome = tracking.Outcome(static_cast<size_t>(row));
        const DeviceInfo_tag shown = ShownRecord(target);
        if (row >= m_list.GetItemCount()) {
            m_list.InsertItem(row, QString());
        }
        m_list.SetItemText(row, kInterface, QString::fromStdString(target.interfaceName));
        m_list.SetItemText(row, kMac, MacText(shown));
        m_list.SetItemText(row, kIp, AddressText(shown.ip));
        m_list.SetItemText(row, kModel, ModelText(shown));
        m_list.SetItemText(row, kProgress, QStringLiteral("%1%").arg(outcome.percent));
        m_list.SetItemText(row, kResult, ResultText(outcome.result));
    }
}
