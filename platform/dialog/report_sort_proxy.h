#pragma once

#include <QSortFilterProxyModel>

class ReportListModel;

// The order in which a report list shows its rows: the model's own until a column is chosen,
// then that column's (see ColumnOrder). Rows that go in later take their sorted place.
class ReportSortProxy : public QSortFilterProxyModel {
public:
    explicit ReportSortProxy(ReportListModel& rows, QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    const ReportListModel& m_rows;
};
