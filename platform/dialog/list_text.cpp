#include "platform/dialog/list_text.h"

#include <QStringList>
#include <functional>

#include "common/csv/csv_cell.h"
#include "platform/dialog/list_control.h"

namespace {
QStringList Lines(const CListCtrl& list, const std::vector<int>& items,
                  const std::function<QString(const QString&)>& cell, QChar separator,
                  const std::vector<ConstantColumn>& constants = {}) {
    const std::vector<int> columns = list.ShownColumns();
    const auto line = [&](const std::function<QString(int)>& text, bool header) {
        QStringList cells;
        for (const int column : columns) {
            cells.append(cell(text(column)));
        }
        for (const ConstantColumn& constant : constants) {
            cells.append(cell(header ? constant.header : constant.text));
        }
        return cells.join(separator);
    };
    QStringList lines;
    lines.append(line([&](int column) { return list.ColumnHeader(column); }, true));
    for (const int item : items) {
        lines.append(line([&](int column) { return list.GetItemText(item, column); }, false));
    }
    return lines;
}

}  // namespace

QString RowsAsTabSeparated(const CListCtrl& list, const std::vector<int>& items) {
    // A tab or line break inside a cell would split it.
    const auto cell = [](const QString& text) {
        QString flat = text;
        for (const QChar breaking : {u'\t', u'\n', u'\r'}) {
            flat.replace(breaking, u' ');
        }
        return flat;
    };
    return Lines(list, items, cell, u'\t').join(u'\n') + u'\n';
}

QByteArray RowsAsCsv(const CListCtrl& list, const std::vector<int>& items,
                     const std::vector<ConstantColumn>& constants) {
    const auto cell = [](const QString& text) {
        return QString::fromStdString(CsvCell(text.toStdString()));
    };
    const QString line = QString::fromLatin1(kCsvLineEnd.data(), kCsvLineEnd.size());
    const QString text = Lines(list, items, cell, u',', constants).join(line) + line;
    return QByteArray(kUtf8ByteOrderMark.data(), kUtf8ByteOrderMark.size()) + text.toUtf8();
}
