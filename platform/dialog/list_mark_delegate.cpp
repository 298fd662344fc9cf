#include "platform/dialog/list_mark_delegate.h"

#include <QColor>
#include <QPalette>

namespace {
// A quarter of the selection colour over the base: light enough for a marked text to read.
QColor LightSelection(const QPalette& palette) {
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const auto mix = [](int over, int under) { return (over + 3 * under) / 4; };
    return QColor(mix(highlight.red(), base.red()), mix(highlight.green(), base.green()),
                  mix(highlight.blue(), base.blue()));
}
}  // namespace

void CListMarkDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if ((option->state & QStyle::State_Selected) == 0) {
        return;
    }
    const QVariant mark = index.data(Qt::ForegroundRole);
    if (!mark.isValid()) {
        return;
    }
    const QColor color = mark.value<QColor>();
    const QColor light = LightSelection(option->palette);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        option->palette.setColor(group, QPalette::Highlight, light);
        option->palette.setColor(group, QPalette::HighlightedText, color);
    }
}
