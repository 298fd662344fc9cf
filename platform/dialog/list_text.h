#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class CListCtrl;

// A list's rows as text, in its shown column order with the header line first.

// Tab-separated lines, as a spreadsheet pastes them.
QString RowsAsTabSeparated(const CListCtrl& list, const std::vector<int>& items);

// A CSV file in UTF-8 with a byte-order mark and CRLF line ends, its cells written by the one CSV
// cell rule (common/csv/csv_cell.h), which keeps every text from being run as a formula.
QByteArray RowsAsCsv(const CListCtrl& list, const std::vector<int>& items);
