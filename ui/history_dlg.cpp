#include "ui/history_dlg.h"

#include <QDateTime>
#include <QLabel>

#include "platform/dialog/data_exchange.h"
#include "platform/dialog/list_control.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "ui/column_layout.h"

namespace {

constexpr ColumnLayout kColumns[] = {
    {QT_TRANSLATE_NOOP("ReportColumns", "时间"), 130, LVCFMT_LEFT},
    {QT_TRANSLATE_NOOP("ReportColumns", "程序"), 60, LVCFMT_LEFT},
    {QT_TRANSLATE_NOOP("ReportColumns", "用户"), 60, LVCFMT_LEFT},
    {QT_TRANSLATE_NOOP("ReportColumns", "接口"), 70, LVCFMT_LEFT},
    {QT_TRANSLATE_NOOP("ReportColumns", "模块MAC"), 130, LVCFMT_LEFT},
    {QT_TRANSLATE_NOOP("ReportColumns", "IP地址"), 100, LVCFMT_LEFT},
    {QT_TRANSLATE_NOOP("ReportColumns", "型号"), 80, LVCFMT_LEFT},
    {QT_TRANSLATE_NOOP("ReportColumns", "操作"), 80, LVCFMT_LEFT},
    {QT_TRANSLATE_NOOP("ReportColumns", "原值"), 200, LVCFMT_LEFT},
    {QT_TRANSLATE_NOOP("ReportColumns", "新值"), 200, LVCFMT_LEFT},
    {QT_TRANSLATE_NOOP("ReportColumns", "结果"), 70, LVCFMT_LEFT},
    {QT_TRANSLATE_NOOP("ReportColumns", "固件SHA-256"), 200, LVCFMT_LEFT},
};

QString Text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

CListCtrl::Row RowOf(const HistoryEntry& entry, size_t index) {
    const QString texts[] = {
        QDateTime::fromMSecsSinceEpoch(entry.timeMs)
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        Text(entry.frontEnd),
        Text(entry.user),
        Text(entry.interface),
        Text(entry.mac),
        Text(entry.address),
        Text(entry.model),
        Text(entry.action),
        Text(entry.before),
        Text(entry.after),
        Text(entry.result),
        Text(entry.imageSha256),
    };
    return ReportListModel::MakeRow(texts, index);
}

}  // namespace

CHistoryDlg::CHistoryDlg(CHistoryStore& history, QWidget* parent)
    : CDialog(kHistoryTemplate, parent), m_history(history) {}

void CHistoryDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_HISTORY_LIST, m_list);
    DDX_Control(dx, IDC_HISTORY_SUMMARY, m_stcSummary);
}

bool CHistoryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    LayOutReportColumns(*m_list, kColumns);
    std::vector<HistoryEntry> entries;
    QString reason;
    if (!m_history.Read({}, entries, reason)) {
        m_stcSummary->setText(tr("无法读取历史记录 %1：%2").arg(m_history.Path(), reason));
        return true;
    }
    std::vector<CListCtrl::Row> rows;
    rows.reserve(entries.size());
    for (size_t i = entries.size(); i-- > 0;) {
        rows.push_back(RowOf(entries[i], i));
    }
    m_list->InsertItems(0, std::move(rows));
    m_stcSummary->setText(tr("共 %1 条记录（%2）").arg(entries.size()).arg(m_history.Path()));
    return true;
}
