#pragma once

#include <QSortFilterProxyModel>

class ReportListModel;

// Which rows a report list shows and in which order: those holding the filter text in any cell
// (every row while it is empty), in the model's own order until a column is chosen, then that
// column's (see ColumnOrder). Rows that go in later take their sorted place.
class ReportSortProxy : public QSortFilterProxyModel {
public:
    explicit ReportSortProxy(ReportListModel& rows, QObject* parent = nullptr);
    void SetFilterText(const QString& text);
    const QString& FilterText() const { return m_filter; }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    const ReportListModel& m_rows;
    QString m_filter;
};
