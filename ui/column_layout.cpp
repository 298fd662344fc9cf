#include "ui/column_layout.h"

#include <QCoreApplication>

void LayOutReportColumns(CListCtrl& list, std::span<const ColumnLayout> columns) {
    for (size_t column = 0; column < columns.size(); ++column) {
        const ColumnLayout& layout = columns[column];
        list.InsertColumn(static_cast<int>(column),
                          QCoreApplication::translate(kColumnContext, layout.header), layout.format,
                          layout.width, layout.order);
    }
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
}
