#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <vector>

// The rows of a report-view list: a text per column and one item-data value per row. Plain
// vectors keep a row cheap, so that thousands of devices stay small and quick to add.
class ReportListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString header;
        Qt::Alignment alignment;
    };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int InsertColumn(int column, const Column& description);
    int InsertRow(int row, const QString& firstText);  // -1 when row is out of range
    bool SetText(int row, int column, const QString& text);
    QString Text(int row, int column) const;
    bool SetItemData(int row, uintptr_t value);
    uintptr_t ItemData(int row) const;
    void RemoveAllRows();

private:
    struct Row {
        std::vector<QString> texts;
        uintptr_t data = 0;
    };

    bool IsCell(int row, int column) const;

    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
};
