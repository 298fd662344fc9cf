#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <span>
#include <vector>

// How a column's texts compare when the list is sorted by it.
enum class ColumnOrder {
    kText,     // as text, regardless of case
    kNumbers,  // as decimal numbers, dot-separated parts one by one ("10.0.0.9" < "10.0.0.10")
};

// The rows of a report-view list: a text per column and one item-data value per row. A row's
// texts are held in one string (see stored_row_text.h), so that a hundred thousand devices stay
// small and quick to add.
class ReportListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString header;
        Qt::Alignment alignment;
        ColumnOrder order = ColumnOrder::kText;
    };
    // One row's texts in column order and its item data; see MakeRow.
    struct Row {
        QString cells;
        uintptr_t data = 0;
    };

    // What a row says beyond its texts, asked of its owner only when the row is drawn or
    // pointed at, by the row's item data.
    class RowMarks {
    public:
        virtual ~RowMarks() = default;
        virtual QColor TextColor(uintptr_t data) const = 0;  // invalid: the normal colour
        virtual QString ToolTip(uintptr_t data) const = 0;   // empty: none
    };

    using QAbstractTableModel::QAbstractTableModel;
    void SetRowMarks(const RowMarks* marks) { m_marks = marks; }
    // The marks of the rows changed; one notice for each.
    void MarksChanged(int row);

    // Builds a row's texts cell by cell, the first column's first, in one string.
    class RowBuilder {
    public:
        explicit RowBuilder(qsizetype expectedLength = 0);
        RowBuilder& Add(QStringView text);
        RowBuilder& Add(QLatin1StringView text);
        Row Take(uintptr_t data);

    private:
        void NextCell();

        QString m_cells;
        bool m_first = true;
    };

    // A row of the given texts, the first column's first; missing ones are empty.
    static Row MakeRow(std::span<const QString> texts, uintptr_t data);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int InsertColumn(int column, const Column& description);
    int InsertRow(int row, const QString& firstText);  // -1 when row is out of range
    // Inserts the rows before `row` with one notice; answers the first one's index, -1 when row
    // is out of range.
    int InsertRows(int row, std::vector<Row> rows);
    // Replaces every text and the item data of a row with one notice.
    bool SetRow(int row, Row replacement);
    bool SetText(int row, int column, const QString& text);
    QString Text(int row, int column) const;
    bool SetItemData(int row, uintptr_t value);
    uintptr_t ItemData(int row) const;
    bool RemoveRow(int row);  // false when out of range
    void RemoveAllRows();
    // Whether any text of the row holds the text, regardless of case.
    bool RowContains(int row, QStringView text) const;
    // Whether row a comes before row b when sorted by the column, ascending.
    bool Less(int a, int b, int column) const;

private:
    bool IsCell(int row, int column) const;
    std::vector<QString> CellsOf(int row) const;

    std::vector<Column> m_columns;
    struct StoredRow {
        QByteArray cells;
        uintptr_t data = 0;
    };
    static StoredRow Stored(Row row);
    QByteArrayView Cell(int row, int column) const;

    std::vector<StoredRow> m_rows;
    const RowMarks* m_marks = nullptr;
};
