#include "ui/column_layout.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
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

int WidthToShowColumns(const CListCtrl& list) {
    int columns = 0;
    for (const int column : list.ShownColumns()) {
        columns += list.columnWidth(column);
    }
    return columns + 2 * list.frameWidth() +
           list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
}

void WidenToShowColumns(QWidget& window, const CListCtrl& list) {
    const int extra = WidthToShowColumns(list) - list.width();
    if (extra <= 0) {
        return;
    }
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const int frame = std::max(0, window.frameGeometry().width() - window.width());
    const int room = screen ? screen->availableGeometry().width() - frame : window.width() + extra;
    window.resize(std::max(window.width(), std::min(window.width() + extra, room)),
                  window.height());
}
