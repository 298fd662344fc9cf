#include "platform/dialog/report_sort_proxy.h"

#include "platform/dialog/report_list_model.h"

ReportSortProxy::ReportSortProxy(ReportListModel& rows, QObject* parent)
    : QSortFilterProxyModel(parent), m_rows(rows) {
    setSourceModel(&rows);
    setDynamicSortFilter(true);
}

bool ReportSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    return m_rows.Less(left.row(), right.row(), left.column());
}

void ReportSortProxy::SetFilterText(const QString& text) {
    // Cells are separated by a zero character; a filter holding one would match across them.
    QString filter = text;
    filter.remove(QChar(0));
    if (filter == m_filter) {
        return;
    }
    m_filter = filter;
    invalidateRowsFilter();
}

bool ReportSortProxy::filterAcceptsRow(int sourceRow, const QModelIndex& /*sourceParent*/) const {
    return m_filter.isEmpty() || m_rows.RowContains(sourceRow, m_filter);
}
