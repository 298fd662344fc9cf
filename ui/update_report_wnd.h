#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "ui/update_report.h"

class CListCtrl;
class CUpdateJob;
class QHBoxLayout;
class QLabel;
class QPushButton;

// The update report in a window of its own beside the main window, so that an update can be
// watched while the list stays usable: the line of counts, the report list and its CSV export.
// It opens by itself when an update begins or takes in more modules; closing it only hides it.
class CUpdateReportWnd : public QWidget {
    Q_OBJECT
public:
    explicit CUpdateReportWnd(CUpdateJob& job, QWidget* parent = nullptr);

    void OnExport();
    // "重试失败的设备": tells the modules that failed or timed out again.
    void OnRetryFailed();
    // "历史记录…": the history of every update and setting, in a dialog of its own.
    void OnShowHistory();
    // "暂停": nobody new is told; the modules told are served to their end, the untold skipped.
    void OnPause();
    // "中止": what the owner does to end the campaign at once.
    void OnAbort(std::function<void()> abort) { m_abortCampaign = std::move(abort); }
    // The title names the campaign (0: none journaled).
    void ShowCampaign(int64_t id);
    CListCtrl* List() const { return m_list; }
    QLabel* CountsLine() const { return m_counts; }
    // The row of buttons under the list, the export first; further actions on the report go
    // here, before the stretch that keeps them to the left.
    QHBoxLayout* Buttons() const { return m_buttons; }

private:
    void OnChanged(bool begun);
    // The first time it opens: beside the main window where the screen has room, otherwise over
    // the main window's list but above its status panes, which an update is watched in too.
    void PlaceBesideMainWindow();

    CListCtrl* m_list;
    QLabel* m_counts;
    QHBoxLayout* m_buttons;
    QPushButton* m_export;
    QPushButton* m_retry;
    QPushButton* m_history;
    QPushButton* m_pause;
    QPushButton* m_abort;
    std::function<void()> m_abortCampaign;
    CUpdateJob& m_job;
    CUpdateReport m_report;
    bool m_placed = false;  // once: where the user moves it, it stays
};
