#include "platform/dialog/report_list_model.h"

#include <algorithm>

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
    return {};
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
    m_columns.insert(m_columns.begin() + column, description);
    for (Row& row : m_rows) {
        row.texts.insert(row.texts.begin() + column, QString());
    }
    endInsertColumns();
    return column;
}

int ReportListModel::InsertRow(int row, const QString& firstText) {
    if (row < 0 || row > static_cast<int>(m_rows.size())) {
        return -1;
    }
    beginInsertRows({}, row, row);
    Row inserted;
    inserted.texts.resize(m_columns.size());
    if (!inserted.texts.empty()) {
        inserted.texts[0] = firstText;
    }
    m_rows.insert(m_rows.begin() + row, std::move(inserted));
    endInsertRows();
    return row;
}

bool ReportListModel::SetText(int row, int column, const QString& text) {
    if (!IsCell(row, column)) {
        return false;
    }
    QString& cell = m_rows[row].texts[column];
    if (cell != text) {
        cell = text;
        const QModelIndex changed = index(row, column);
        emit dataChanged(changed, changed, {Qt::DisplayRole});
    }
    return true;
}

QString ReportListModel::Text(int row, int column) const {
    return IsCell(row, column) ? m_rows[row].texts[column] : QString();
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

void ReportListModel::RemoveAllRows() {
    beginResetModel();
    std::vector<Row>().swap(m_rows);
    endResetModel();
}

bool ReportListModel::IsCell(int row, int column) const {
    return row >= 0 && row < static_cast<int>(m_rows.size()) && column >= 0 &&
           column < static_cast<int>(m_columns.size());
}
