#include "platform/dialog/list_control.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <algorithm>

#include "platform/dialog/list_mark_delegate.h"
#include "platform/dialog/list_text.h"
#include "platform/dialog/report_sort_proxy.h"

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

CListCtrl::CListCtrl(QWidget* parent)
    : QTableView(parent), m_model(this), m_order(new ReportSortProxy(m_model, this)) {
    setModel(m_order);
    setItemDelegate(new CListMarkDelegate(this));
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

CListCtrl::~CListCtrl() {
    setModel(nullptr);
}

int CListCtrl::InsertColumn(int column, const QString& header, ListColumnFormat format, int width,
                            ColumnOrder order) {
    const int inserted = m_model.InsertColumn(column, {header, AlignmentOf(format), order});
    setColumnWidth(inserted, width);
    return inserted;
}

int CListCtrl::InsertItem(int item, const QString& text) {
    return m_model.InsertRow(std::clamp(item, 0, GetItemCount()), text);
}

int CListCtrl::InsertItems(int item, std::vector<Row> rows) {
    for (const Row& row : rows) {
        m_fit.Fit(*this, row.cells);
    }
    return m_model.InsertRows(std::clamp(item, 0, GetItemCount()), std::move(rows));
}

bool CListCtrl::SetItemRow(int item, Row row) {
    m_fit.Fit(*this, row.cells);
    return m_model.SetRow(item, std::move(row));
}

bool CListCtrl::SetItemText(int item, int column, const QString& text) {
    m_fit.FitCell(*this, column, text);
    return m_model.SetText(item, column, text);
}

QString CListCtrl::GetItemText(int item, int column) const {
    return m_model.Text(item, column);
}

bool CListCtrl::SetItemData(int item, uintptr_t data) {
    return m_model.SetItemData(item, data);
}

uintptr_t CListCtrl::GetItemData(int item) const {
    return m_model.ItemData(item);
}

int CListCtrl::GetItemCount() const {
    return m_model.rowCount();
}

bool CListCtrl::DeleteItem(int item) {
    return m_model.RemoveRow(item);
}

bool CListCtrl::DeleteAllItems() {
    m_model.RemoveAllRows();
    return true;
}

int CListCtrl::GetSelectedCount() const {
    return static_cast<int>(GetSelectedRows().size());
}

std::vector<int> CListCtrl::GetSelectedRows() const {
    std::vector<int> shown;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        shown.push_back(index.row());
    }
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    std::vector<int> items;
    items.reserve(shown.size());
    for (const int row : shown) {
        items.push_back(m_order->mapToSource(m_order->index(row, 0)).row());
    }
    return items;
}

std::vector<int> CListCtrl::ShownItems() const {
    std::vector<int> items;
    const int count = m_order->rowCount();
    items.reserve(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row) {
        items.push_back(m_order->mapToSource(m_order->index(row, 0)).row());
    }
    return items;
}

int CListCtrl::ShownCount() const {
    return m_order->rowCount();
}

void CListCtrl::SetFilterText(const QString& text) {
    m_order->SetFilterText(text);
}

int CListCtrl::SelectedRowCount() const {
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        spans.emplace_back(range.top(), range.bottom());
    }
    std::sort(spans.begin(), spans.end());
    int count = 0;
    int covered = -1;  // the last row counted
    for (const auto& [top, bottom] : spans) {
        if (bottom > covered) {
            count += bottom - std::max(top, covered + 1) + 1;
            covered = bottom;
        }
    }
    return count;
}

void CListCtrl::AllMarksChanged() {
    viewport()->update();
}

std::vector<int> CListCtrl::ShownColumns() const {
    std::vector<int> columns;
    const QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column)) {
            columns.push_back(column);
        }
    }
    return columns;
}

QString CListCtrl::ColumnHeader(int column) const {
    return m_model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void CListCtrl::SetExtendedStyle(unsigned styles) {
    m_extendedStyle = styles;
    setShowGrid((styles & LVS_EX_GRIDLINES) != 0);
    setSelectionBehavior((styles & LVS_EX_FULLROWSELECT) != 0 ? SelectRows : SelectItems);
}

void CListCtrl::EnableHeaderSort() {
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        const bool again = column == SortColumn();
        const Qt::SortOrder order = again && m_order->sortOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        SortItems(column, order);
    });
}

void CListCtrl::SortItems(int column, Qt::SortOrder order) {
    QHeaderView* header = horizontalHeader();
    header->setSortIndicatorShown(column >= 0);
    header->setSortIndicator(column, order);
    m_order->sort(column, order);
}

int CListCtrl::SortColumn() const {
    return m_order->sortColumn();
}

void CListCtrl::CopySelection() {
    QApplication::clipboard()->setText(RowsAsTabSeparated(*this, GetSelectedRows()));
}

void CListCtrl::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

int CListCtrl::ItemAt(const QPoint& point) const {
    const QModelIndex shown = indexAt(point);
    return shown.isValid() ? m_order->mapToSource(shown).row() : -1;
}

void CListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    // A list's double-click is the left button's; other buttons only select.
    if (event->button() == Qt::LeftButton) {
        emit itemDoubleClicked(ItemAt(event->position().toPoint()));
    }
}

void CListCtrl::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);
    emit itemClicked(ItemAt(event->position().toPoint()));
}

// A cell too narrow for its text shows the whole text in its tooltip, above the row's own.
bool CListCtrl::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return QTableView::viewportEvent(event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex cell = indexAt(help->pos());
    if (!cell.isValid()) {
        return QTableView::viewportEvent(event);
    }
    const QString shown = CellToolTip(cell.row(), cell.column());
    if (shown.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(help->globalPos(), shown, viewport(), visualRect(cell));
    }
    return true;
}

QString CListCtrl::CellToolTip(int shownRow, int column) const {
    const QModelIndex cell = model()->index(shownRow, column);
    const QString text = cell.data(Qt::DisplayRole).toString();
    const QString tip = cell.data(Qt::ToolTipRole).toString();
    if (CListColumnFit::NeededWidth(*this, text) <= columnWidth(column)) {
        return tip;
    }
    return tip.isEmpty() ? text : text + u'\n' + tip;
}
