#include "ui/update_report_wnd.h"

#include "firmware/update_job.h"
#include "ui/history_dlg.h"
#include "ui/main_wnd.h"
#include "ui/shared_pointers.h"
#include "ui/window_history.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/dialog/list_control.h"
#include "ui/column_layout.h"
#include "ui/list_export.h"

namespace {
constexpr int kInitialWidth = 560;
constexpr int kInitialHeight = 360;
constexpr int kGap = 8;  // between the two windows
}  // namespace

CUpdateReportWnd::CUpdateReportWnd(CUpdateJob& job, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_list(new CListCtrl(this)),
      m_counts(new QLabel(this)),
      m_buttons(new QHBoxLayout),
      m_export(new QPushButton(tr("导出报告…"), this)),
      m_retry(new QPushButton(tr("重试失败的设备"), this)),
      m_history(new QPushButton(tr("历史记录…"), this)),
      m_pause(new QPushButton(tr("暂停"), this)),
      m_abort(new QPushButton(tr("中止"), this)),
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
    m_buttons->addWidget(m_pause);
    m_buttons->addWidget(m_abort);
    m_buttons->addStretch(1);
    m_retry->setEnabled(false);
    m_pause->setEnabled(false);
    m_abort->setEnabled(false);
    layout->addLayout(m_buttons);
    const QMargins margins = layout->contentsMargins();
    resize(std::max(kInitialWidth, WidthToShowColumns(*m_list) + margins.left() + margins.right()),
           kInitialHeight);
    connect(m_export, &QPushButton::clicked, this, &CUpdateReportWnd::OnExport);
    connect(m_retry, &QPushButton::clicked, this, &CUpdateReportWnd::OnRetryFailed);
    connect(m_history, &QPushButton::clicked, this, &CUpdateReportWnd::OnShowHistory);
    connect(m_pause, &QPushButton::clicked, this, &CUpdateReportWnd::OnPause);
    connect(m_abort, &QPushButton::clicked, this, [this] {
        if (m_abortCampaign) {
            m_abortCampaign();
        }
    });
    connect(&m_report, &CUpdateReport::Changed, this, &CUpdateReportWnd::OnChanged);
}

void CUpdateReportWnd::OnChanged(bool begun) {
    m_counts->setText(CUpdateReport::CountsText(m_report.CountsShown()));
    m_export->setEnabled(m_list->GetItemCount() > 0);
    const CUpdateReport::Counts& counts = m_report.CountsShown();
    m_retry->setEnabled(m_job.Serving() && counts.failed + counts.timedOut > 0);
    const bool updating = m_job.Serving() && m_job.Tracking().UpdatingCount() > 0;
    m_pause->setEnabled(updating && !m_job.Paused());
    m_abort->setEnabled(updating);
    if (begun) {
        PlaceBesideMainWindow();
        show();
        raise();
    }
}

void CUpdateReportWnd::PlaceBesideMainWindow() {
    const auto* main = qobject_cast<const CMainWnd*>(parentWidget());
    if (m_placed || main == nullptr || main->screen() == nullptr) {
        return;
    }
    m_placed = true;
    const QRect room = main->screen()->availableGeometry();
    const QRect beside = main->frameGeometry();
    // The window manager frames this window as it frames the main one.
    const QSize frame = beside.size() - main->geometry().size();
    QRect placed(QPoint(), size() + frame);
    if (beside.right() + kGap + placed.width() <= room.right()) {
        placed.moveTopLeft({beside.right() + kGap, beside.top()});
    } else if (beside.left() - kGap - placed.width() >= room.left()) {
        placed.moveTopLeft({beside.left() - kGap - placed.width(), beside.top()});
    } else {
        placed.moveTopLeft({std::max(room.left(), beside.right() - placed.width()), beside.top()});
        placed.setBottom(std::min(placed.bottom(), main->StatusPanesTop() - kGap));
    }
    move(placed.topLeft());
    resize(placed.size() - frame);
}

void CUpdateReportWnd::OnRetryFailed() {
    m_job.RetryFailed();
}

void CUpdateReportWnd::OnPause() {
    m_job.Pause();
}

void CUpdateReportWnd::ShowCampaign(int64_t id) {
    setWindowTitle(id > 0 ? tr("升级报告 - 任务 %1").arg(id) : tr("升级报告"));
}

void CUpdateReportWnd::OnShowHistory() {
    CWindowHistory own(this);  // the main window's, when there is one
    CHistoryDlg dialog(
        g_pMainWnd != nullptr ? static_cast<CHistoryStore&>(g_pMainWnd->m_history) : own, this);
    dialog.DoModal();
}

// A report file says when it was taken and of which image, beside each module's row.
void CUpdateReportWnd::OnExport() {
    const QString taken =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ExportShownRows(*m_list, tr("导出升级报告"), tr("升级报告"),
                    {{tr("时间"), taken},
                     {tr("固件版本"), QString::fromStdString(m_job.ImageVersionText())},
                     {tr("固件SHA-256"), QString::fromStdString(m_job.ImageSha256())}});
}
