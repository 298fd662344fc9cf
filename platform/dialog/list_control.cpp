#include "platform/dialog/list_control.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

namespace {
Qt::Alignment AlignmentOf(ListColumnFormat format) {
    switch (format) {
        case LVCFMT_RIGHT:
            return Qt::AlignRight;
        case LVCFMT_CENTER:
            return Qt::AlignHCenter;
        case LVCFMT_LEFT:
            break;
    }
    return Qt::AlignLeft;
}
}  // namespace

CListCtrl::CListCtrl(QWidget* parent) : QTableView(parent), m_model(this) {
    setModel(&m_model);
    setSortingEnabled(false);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectItems);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollMode(ScrollPerPixel);
    QHeaderView* rows = verticalHeader();
    rows->hide();
    // Fixed heights let the view place rows without measuring them, however many there are.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 4);
    QHeaderView* columns = horizontalHeader();
    columns->setSectionsClickable(false);
    columns->setSectionsMovable(false);
    columns->setHighlightSections(false);
    columns->setSortIndicatorShown(false);
    columns->setStretchLastSection(false);
    columns->setSectionResizeMode(QHeaderView::Interactive);
}

int CListCtrl::InsertColumn(int column, const QString& header, ListColumnFormat format, int width) {
    const int inserted = m_model.InsertColumn(column, {header, AlignmentOf(format)});
    setColumnWidth(inserted, width);
    return inserted;
}

int CListCtrl::InsertItem(int row, const QString& text) {
    return m_model.InsertRow(std::clamp(row, 0, GetItemCount()), text);
}

bool CListCtrl::SetItemText(int row, int column, const QString& text) {
    return m_model.SetText(row, column, text);
}

QString CListCtrl::GetItemText(int row, int column) const {
    return m_model.Text(row, column);
}

bool CListCtrl::SetItemData(int row, uintptr_t data) {
    return m_model.SetItemData(row, data);
}

uintptr_t CListCtrl::GetItemData(int row) const {
    return m_model.ItemData(row);
}

int CListCtrl::GetItemCount() const {
    return m_model.rowCount();
}

bool CListCtrl::DeleteAllItems() {
    m_model.RemoveAllRows();
    return true;
}

int CListCtrl::GetSelectedCount() const {
    return static_cast<int>(GetSelectedRows().size());
}

std::vector<int> CListCtrl::GetSelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void CListCtrl::SetExtendedStyle(unsigned styles) {
    m_extendedStyle = styles;
    setShowGrid((styles & LVS_EX_GRIDLINES) != 0);
    setSelectionBehavior((styles & LVS_EX_FULLROWSELECT) != 0 ? SelectRows : SelectItems);
}

void CListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    // A list's double-click is the left button's; other buttons only select.
    if (event->button() == Qt::LeftButton) {
        emit itemDoubleClicked(indexAt(event->position().toPoint()).row());
    }
}

void CListCtrl::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);
    emit itemClicked(indexAt(event->position().toPoint()).row());
}
