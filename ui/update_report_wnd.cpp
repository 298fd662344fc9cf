#include "ui/update_report_wnd.h"

#include "firmware/update_job.h"
#include "ui/history_dlg.h"
#include "ui/main_wnd.h"
#include "ui/shared_pointers.h"
#include "ui/window_history.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/dialog/list_control.h"
#include "ui/list_export.h"

namespace {
constexpr int kInitialWidth = 560;
constexpr int kInitialHeight = 360;
}  // namespace

CUpdateReportWnd::CUpdateReportWnd(CUpdateJob& job, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_list(new CListCtrl(this)),
      m_counts(new QLabel(this)),
      m_buttons(new QHBoxLayout),
      m_export(new QPushButton(tr("导出报告…"), this)),
      m_retry(new QPushButton(tr("重试失败的设备"), this)),
      m_history(new QPushButton(tr("历史记录…"), this)),
      m_job(job),
      m_report(job, *m_list) {
    setWindowTitle(tr("升级报告"));
    m_list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_list->EnableHeaderSort();
    m_counts->setText(CUpdateReport::CountsText({}));
    m_export->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_counts);
    layout->addWidget(m_list, 1);
    m_buttons->addWidget(m_export);
    m_buttons->addWidget(m_retry);
    m_buttons->addWidget(m_history);
    m_buttons->addStretch(1);
    m_retry->setEnabled(false);
    layout->addLayout(m_buttons);
    resize(kInitialWidth, kInitialHeight);
    connect(m_export, &QPushButton::clicked, this, &CUpdateReportWnd::OnExport);
    connect(m_retry, &QPushButton::clicked, this, &CUpdateReportWnd::OnRetryFailed);
    connect(m_history, &QPushButton::clicked, this, &CUpdateReportWnd::OnShowHistory);
    connect(&m_report, &CUpdateReport::Changed, this, &CUpdateReportWnd::OnChanged);
}

void CUpdateReportWnd::OnChanged(bool begun) {
    m_counts->setText(CUpdateReport::CountsText(m_report.CountsShown()));
    m_export->setEnabled(m_list->GetItemCount() > 0);
    const CUpdateReport::Counts& counts = m_report.CountsShown();
    m_retry->setEnabled(m_job.Serving() && counts.failed + counts.timedOut > 0);
    if (begun) {
        show();
        raise();
    }
}

void CUpdateReportWnd::OnRetryFailed() {
    m_job.RetryFailed();
}

void CUpdateReportWnd::OnShowHistory() {
    CWindowHistory own(this);  // the main window's, when there is one
    CHistoryDlg dialog(
        g_pMainWnd != nullptr ? static_cast<CHistoryStore&>(g_pMainWnd->m_history) : own, this);
    dialog.DoModal();
}

void CUpdateReportWnd::OnExport() {
    ExportShownRows(*m_list, tr("导出升级报告"), tr("升级报告"));
}
