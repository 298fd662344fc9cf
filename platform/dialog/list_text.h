#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class CListCtrl;

// A list's rows as text, in its shown column order with the header line first.

// Tab-separated lines, as a spreadsheet pastes them.
QString RowsAsTabSeparated(const CListCtrl& list, const std::vector<int>& items);

// A CSV file in UTF-8 with a byte-order mark. A cell that would start a formula (=, +, -, @)
// gets a leading apostrophe, so that no device text is run as one.
QByteArray RowsAsCsv(const CListCtrl& list, const std::vector<int>& items);
