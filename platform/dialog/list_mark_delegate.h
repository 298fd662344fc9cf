#pragma once

#include <QStyledItemDelegate>

// Draws a selected row that carries a mark colour (grey, red, brown) in that colour on a light
// selection, so that selecting rows, or all of them, hides no mark.
class CListMarkDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
