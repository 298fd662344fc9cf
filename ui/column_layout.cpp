#include "ui/column_layout.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QStyle>
#include <algorithm>

namespace {
// A header cut short hides what the column holds, in whatever language it is read.
int HeaderWidth(const CListCtrl& list, const QString& header) {
    const QHeaderView* view = list.horizontalHeader();
    const int margin = view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view);
    return view->fontMetrics().horizontalAdvance(header) + 2 * margin;
}
}  // namespace

void LayOutReportColumns(CListCtrl& list, std::span<const ColumnLayout> columns) {
    for (size_t column = 0; column < columns.size(); ++column) {
        const ColumnLayout& layout = columns[column];
        const QString header = QCoreApplication::translate(kColumnContext, layout.header);
        list.InsertColumn(static_cast<int>(column), header, layout.format,
                          std::max(layout.width, HeaderWidth(list, header)), layout.order);
    }
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
}
