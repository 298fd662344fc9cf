#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class CListCtrl;

// A list's rows as text, in its shown column order with the header line first.

// Tab-separated lines, as a spreadsheet pastes them.
QString RowsAsTabSeparated(const CListCtrl& list, const std::vector<int>& items);

// A column the list does not show but a file of it carries, the same on every row.
struct ConstantColumn {
    QString header;
    QString text;
};

// A CSV file in UTF-8 with a byte-order mark and CRLF line ends, its cells written by the one CSV
// cell rule (common/csv/csv_cell.h), which keeps every text from being run as a formula; the
// constant columns after the list's.
QByteArray RowsAsCsv(const CListCtrl& list, const std::vector<int>& items,
                     const std::vector<ConstantColumn>& constants = {});
