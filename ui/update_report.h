#pragma once

#include <QObject>

class CListCtrl;
class CUpdateJob;

// The report list of the window's update job: one row per module told to update, with its
// interface, MAC, address, model, progress and result, shown each time the job changes. The
// rows stay after the service stops, until the next update begins.
class CUpdateReport : public QObject {
    Q_OBJECT
public:
    CUpdateReport(CUpdateJob& job, CListCtrl& list, QObject* parent = nullptr);
    void ShowRows();

private:
    CUpdateJob& m_job;
    CListCtrl& m_list;
};
