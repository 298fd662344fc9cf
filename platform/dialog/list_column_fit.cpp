#include "platform/dialog/list_column_fit.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <algorithm>

int CListColumnFit::NeededWidth(const QTableView& view, QStringView text) {
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return view.fontMetrics().horizontalAdvance(text.toString()) + 2 * margin +
           view.fontMetrics().averageCharWidth();
}

void CListColumnFit::FitCell(QTableView& view, int column, QStringView text) {
    if (column < 0) {
        return;
    }
    if (static_cast<size_t>(column) >= m_longest.size()) {
        m_longest.resize(static_cast<size_t>(column) + 1, 0);
    }
    qsizetype& longest = m_longest[static_cast<size_t>(column)];
    if (text.size() <= longest) {
        return;
    }
    longest = text.size();
    const int room = std::max(view.viewport()->width(), view.columnWidth(column));
    const int needed = std::min(NeededWidth(view, text), room);
    if (needed > view.columnWidth(column)) {
        view.setColumnWidth(column, needed);
    }
}

void CListColumnFit::Fit(QTableView& view, QStringView cells) {
    int column = 0;
    qsizetype start = 0;
    for (qsizetype at = 0; at <= cells.size(); ++at) {
        if (at == cells.size() || cells[at] == QChar(0)) {
            FitCell(view, column++, cells.sliced(start, at - start));
            start = at + 1;
        }
    }
}
