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
