#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <vector>

#include "platform/dialog/list_control.h"
#include "platform/dialog/report_list_model.h"

class CUpdateJob;

// The report list of the window's update job: one row per module told to update, with its
// interface, MAC, address, model, progress and result, and one more for each (interface,
// address) that fetched the image without being one of them ("未列出的设备"), rewritten each
// time the job changes. The rows stay after the service stops, until the next update begins.
class CUpdateReport : public QObject, private ReportListModel::RowMarks {
    Q_OBJECT
public:
    struct Counts {
        size_t updated = 0;
        size_t updating = 0;
        size_t failed = 0;
        size_t timedOut = 0;
        size_t notApplicable = 0;
        size_t current = 0;  // and newer: left alone by their version
        size_t skipped = 0;
        size_t confirming = 0;   // fetched whole, waiting to be heard at the image's version
        size_t unconfirmed = 0;  // fetched whole, never heard again in time
    };

    CUpdateReport(CUpdateJob& job, CListCtrl& list, QObject* parent = nullptr);
    ~CUpdateReport() override;  // the job tells it nothing more
    void ShowRows();
    const Counts& CountsShown() const { return m_counts; }
    // "升级完成 %1 · 升级中 %2 · 升级失败 %3 · 超时 %4 · 不适用 %5", then " · 待确认 %1",
    // " · 未确认 %1", " · 无需升级 %1" and " · 已跳过 %1" when there are such
    static QString CountsText(const Counts& counts);

signals:
    // The rows were rewritten; begun: an update began or took in more modules since the last
    // time.
    void Changed(bool begun);

private:
    // A module back on another version than the image's: "重启后仍为 1.4.0".
    QColor TextColor(uintptr_t data) const override;
    QString ToolTip(uintptr_t data) const override;
    // The rows of the fetchers no target claims, from firstRow on; counted as they go.
    std::vector<CListCtrl::Row> UnlistedFetchers(int firstRow, int64_t nowMs);
    // Rewrites the row only when its texts changed: the report is redrawn at every tick.
    void ShowRow(int row, CListCtrl::Row texts);

    CUpdateJob& m_job;
    CListCtrl& m_list;
    Counts m_counts;
    size_t m_targetsShown = 0;
    std::vector<QString> m_shown;  // each row's texts as the list has them
};
