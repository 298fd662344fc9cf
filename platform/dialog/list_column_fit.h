#pragma once

#include <QStringView>
#include <vector>

class QTableView;

// Widens a list's columns to the texts they are given, never past the view's width, so that a
// text is cut only when the window has no room for it. Each column measures only a text longer
// than any it has measured before: a burst of a hundred thousand rows costs a few measurements.
class CListColumnFit {
public:
    // The row's texts, the first column's first, each ended by a zero character but the last.
    void Fit(QTableView& view, QStringView cells);
    void FitCell(QTableView& view, int column, QStringView text);
    // The width a text needs in a cell of the view, margins included.
    static int NeededWidth(const QTableView& view, QStringView text);

private:
    std::vector<qsizetype> m_longest;  // per column: the longest text measured
};
