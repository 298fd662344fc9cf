#include "platform/dialog/report_list_model.h"

#include <algorithm>

#include "platform/dialog/stored_row_text.h"

namespace {
// Cells are separated by a character no device text holds.
constexpr QChar kCellEnd = QChar(0);

QString Joined(std::span<const QString> texts, size_t columns) {
    qsizetype length = static_cast<qsizetype>(columns);
    for (size_t i = 0; i < std::min(columns, texts.size()); ++i) {
        length += texts[i].size();
    }
    QString cells;
    cells.reserve(length);
    for (size_t i = 0; i < columns; ++i) {
        if (i > 0) {
            cells.append(kCellEnd);
        }
        if (i < texts.size()) {
            QString text = texts[i];
            cells.append(text.remove(kCellEnd));
        }
    }
    return cells;
}

// Dotted numbers one by one; a text that is not a number compares after every number.
int CompareDotted(QStringView a, QStringView b) {
    const auto next = [](QStringView& text) {
        const qsizetype dot = text.indexOf(u'.');
        const QStringView part = dot < 0 ? text : text.first(dot);
        text = dot < 0 ? QStringView() : text.sliced(dot + 1);
        bool ok = false;
        const qulonglong value = part.toULongLong(&ok);
        return ok ? value : ~qulonglong{0};
    };
    while (!a.isEmpty() || !b.isEmpty()) {
        const qulonglong left = a.isEmpty() ? 0 : next(a);
        const qulonglong right = b.isEmpty() ? 0 : next(b);
        if (left != right) {
            return left < right ? -1 : 1;
        }
    }
    return 0;
}
}  // namespace

ReportListModel::RowBuilder::RowBuilder(qsizetype expectedLength) {
    m_cells.reserve(expectedLength);
}

void ReportListModel::RowBuilder::NextCell() {
    if (!m_first) {
        m_cells.append(kCellEnd);
    }
    m_first = false;
}

ReportListModel::RowBuilder& ReportListModel::RowBuilder::Add(QStringView text) {
    NextCell();
    if (text.contains(kCellEnd)) {
        m_cells.append(text.toString().remove(kCellEnd));
    } else {
        m_cells.append(text);
    }
    return *this;
}

ReportListModel::RowBuilder& ReportListModel::RowBuilder::Add(QLatin1StringView text) {
    NextCell();
    if (std::find(text.begin(), text.end(), '\0') == text.end()) {
        m_cells.append(text);
    } else {
        for (const char c : text) {
            if (c != '\0') {
                m_cells.append(QLatin1Char(c));
            }
        }
    }
    return *this;
}

ReportListModel::Row ReportListModel::RowBuilder::Take(uintptr_t data) {
    return {std::move(m_cells), data};
}

ReportListModel::Row ReportListModel::MakeRow(std::span<const QString> texts, uintptr_t data) {
    return {Joined(texts, texts.size()), data};
}

int ReportListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ReportListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const {
    if (!IsCell(index.row(), index.column())) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return Text(index.row(), index.column());
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(m_columns[index.column()].alignment | Qt::AlignVCenter);
    }
    if (m_marks != nullptr && role == Qt::ForegroundRole) {
        const QColor color = m_marks->TextColor(m_rows[index.row()].data);
        return color.isValid() ? QVariant(color) : QVariant();
    }
    if (m_marks != nullptr && role == Qt::ToolTipRole) {
        const QString tip = m_marks->ToolTip(m_rows[index.row()].data);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    return {};
}

void ReportListModel::MarksChanged(int row) {
    if (row >= 0 && row < static_cast<int>(m_rows.size())) {
        emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)),
                         {Qt::ForegroundRole, Qt::ToolTipRole});
    }
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(m_columns.size())) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return m_columns[section].header;
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(m_columns[section].alignment | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags ReportListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

int ReportListModel::InsertColumn(int column, const Column& description) {
    column = std::clamp(column, 0, static_cast<int>(m_columns.size()));
    beginInsertColumns({}, column, column);
    for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
        std::vector<QString> cells = CellsOf(row);
        cells.insert(cells.begin() + column, QString());
        m_rows[row].cells = StoredCells(Joined(cells, cells.size()));
    }
    m_columns.insert(m_columns.begin() + column, description);
    endInsertColumns();
    return column;
}

int ReportListModel::InsertRow(int row, const QString& firstText) {
    std::vector<Row> one;
    one.push_back(MakeRow(std::span(&firstText, 1), 0));
    return InsertRows(row, std::move(one));
}

int ReportListModel::InsertRows(int row, std::vector<Row> rows) {
    if (row < 0 || row > static_cast<int>(m_rows.size())) {
        return -1;
    }
    if (rows.empty()) {
        return row;
    }
    beginInsertRows({}, row, row + static_cast<int>(rows.size()) - 1);
    std::vector<StoredRow> stored;
    stored.reserve(rows.size());
    for (Row& one : rows) {
        stored.push_back(Stored(std::move(one)));
    }
    m_rows.insert(m_rows.begin() + row, std::make_move_iterator(stored.begin()),
                  std::make_move_iterator(stored.end()));
    endInsertRows();
    return row;
}

bool ReportListModel::SetRow(int row, Row replacement) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
        return false;
    }
    m_rows[row] = Stored(std::move(replacement));
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)), {Qt::DisplayRole});
    return true;
}

bool ReportListModel::SetText(int row, int column, const QString& text) {
    if (!IsCell(row, column)) {
        return false;
    }
    if (Text(row, column) == text) {
        return true;
    }
    std::vector<QString> cells = CellsOf(row);
    cells[column] = text;
    m_rows[row].cells = StoredCells(Joined(cells, m_columns.size()));
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
    return true;
}

QString ReportListModel::Text(int row, int column) const {
    return QString::fromUtf8(Cell(row, column));
}

QByteArrayView ReportListModel::Cell(int row, int column) const {
    return IsCell(row, column) ? StoredCell(m_rows[row].cells, column) : QByteArrayView();
}

ReportListModel::StoredRow ReportListModel::Stored(Row row) {
    return {StoredCells(row.cells), row.data};
}

bool ReportListModel::SetItemData(int row, uintptr_t value) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
        return false;
    }
    m_rows[row].data = value;
    return true;
}

uintptr_t ReportListModel::ItemData(int row) const {
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[row].data : 0;
}

bool ReportListModel::RemoveRow(int row) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
        return false;
    }
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    return true;
}

void ReportListModel::RemoveAllRows() {
    beginResetModel();
    std::vector<StoredRow>().swap(m_rows);
    endResetModel();
}

bool ReportListModel::RowContains(int row, QStringView text) const {
    return row >= 0 && row < static_cast<int>(m_rows.size()) &&
           StoredCellsContain(m_rows[row].cells, text);
}

bool ReportListModel::Less(int a, int b, int column) const {
    const CCellText leftText(Cell(a, column));
    const CCellText rightText(Cell(b, column));
    const QStringView left = leftText.View();
    const QStringView right = rightText.View();
    int order = 0;
    switch (column >= 0 && column < columnCount() ? m_columns[column].order : ColumnOrder::kText) {
        case ColumnOrder::kNumbers:
            order = CompareDotted(left, right);
            break;
        case ColumnOrder::kText:
            order = left.compare(right, Qt::CaseInsensitive);
            break;
    }
    // Equal texts keep the order in which the rows went in.
    return order != 0 ? order < 0 : a < b;
}

bool ReportListModel::IsCell(int row, int column) const {
    return row >= 0 && row < static_cast<int>(m_rows.size()) && column >= 0 &&
           column < static_cast<int>(m_columns.size());
}

std::vector<QString> ReportListModel::CellsOf(int row) const {
    std::vector<QString> cells;
    for (int column = 0; column < static_cast<int>(m_columns.size()); ++column) {
        cells.push_back(Text(row, column));
    }
    return cells;
}
