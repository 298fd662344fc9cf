#pragma once

#include <QTableView>
#include <cstdint>
#include <vector>

#include "platform/dialog/list_column_fit.h"
#include "platform/dialog/report_list_model.h"

class ReportSortProxy;

enum ListColumnFormat { LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER };

enum ListExtendedStyle : unsigned {
    LVS_EX_GRIDLINES = 0x1,
    LVS_EX_FULLROWSELECT = 0x20,
};

// A report-view list: fixed-height rows, columns with header, width and alignment (widened to
// their texts as far as the view has room), several rows selectable; a marked row keeps its
// colour when selected. Items keep the index they were inserted at; the rows show them in the
// items' order until sorting by header clicks is enabled and a header is clicked. Ctrl+C copies the
// selected rows whole.
class CListCtrl : public QTableView {
    Q_OBJECT
public:
    using Row = ReportListModel::Row;

    explicit CListCtrl(QWidget* parent = nullptr);
    ~CListCtrl() override;

    int InsertColumn(int column, const QString& header, ListColumnFormat format, int width,
                     ColumnOrder order = ColumnOrder::kText);
    int InsertItem(int item, const QString& text);     // answers the item, -1 on failure
    int InsertItems(int item, std::vector<Row> rows);  // one notice for all of them
    bool SetItemRow(int item, Row row);                // every text at once, one notice
    bool SetItemText(int item, int column, const QString& text);
    QString GetItemText(int item, int column) const;
    bool SetItemData(int item, uintptr_t data);
    uintptr_t GetItemData(int item) const;
    int GetItemCount() const;
    bool DeleteItem(int item);
    bool DeleteAllItems();
    int GetSelectedCount() const;
    std::vector<int> GetSelectedRows() const;  // the selected items, in the order shown
    std::vector<int> ShownItems() const;       // every item shown, in the order shown
    int ShownCount() const;
    // Rows are shown only when one of their texts holds the text (regardless of case); empty
    // shows every row.
    void SetFilterText(const QString& text);
    // The number of rows selected, without listing them.
    int SelectedRowCount() const;
    // The colour and tooltip of rows come from marks; MarksChanged redraws one item's,
    // AllMarksChanged every shown one.
    void SetRowMarks(const ReportListModel::RowMarks* marks) { m_model.SetRowMarks(marks); }
    void MarksChanged(int item) { m_model.MarksChanged(item); }
    void AllMarksChanged();
    std::vector<int> ShownColumns() const;  // left to right
    QString ColumnHeader(int column) const;
    void SetExtendedStyle(unsigned styles);
    unsigned GetExtendedStyle() const { return m_extendedStyle; }

    // Header clicks sort by their column; a second click on it reverses the order.
    void EnableHeaderSort();
    void SortItems(int column, Qt::SortOrder order);
    int SortColumn() const;  // -1: the items' own order
    // The header line and the selected rows as tab-separated lines, onto the clipboard.
    void CopySelection();
    // What pointing at a shown cell says: the row's tooltip, with the cell's whole text first
    // when its column is too narrow for it.
    QString CellToolTip(int shownRow, int column) const;

signals:
    void itemDoubleClicked(int item);  // left button; -1 when the click landed below the rows
    void itemClicked(int item);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    int ItemAt(const QPoint& point) const;

    ReportListModel m_model;
    ReportSortProxy* m_order;
    unsigned m_extendedStyle = 0;
    CListColumnFit m_fit;  // columns widen to the texts put in them
};
