#pragma once

#include <QTableView>
#include <cstdint>
#include <vector>

#include "platform/dialog/report_list_model.h"

enum ListColumnFormat { LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER };

enum ListExtendedStyle : unsigned {
    LVS_EX_GRIDLINES = 0x1,
    LVS_EX_FULLROWSELECT = 0x20,
};

// A report-view list: fixed-height rows, columns with header, width and alignment, several rows
// selectable, no sorting, headers that do nothing when clicked.
class CListCtrl : public QTableView {
    Q_OBJECT
public:
    explicit CListCtrl(QWidget* parent = nullptr);

    int InsertColumn(int column, const QString& header, ListColumnFormat format, int width);
    int InsertItem(int row, const QString& text);  // answers the row, -1 on failure
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    bool SetItemData(int row, uintptr_t data);
    uintptr_t GetItemData(int row) const;
    int GetItemCount() const;
    bool DeleteAllItems();
    int GetSelectedCount() const;
    std::vector<int> GetSelectedRows() const;  // in row order
    void SetExtendedStyle(unsigned styles);
    unsigned GetExtendedStyle() const { return m_extendedStyle; }

signals:
    void itemDoubleClicked(int row);  // left button; -1 when the click landed below the rows
    void itemClicked(int row);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ReportListModel m_model;
    unsigned m_extendedStyle = 0;
};
