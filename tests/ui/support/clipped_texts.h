#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>

#include "platform/dialog/list_control.h"

// The texts of a window's labels and buttons that do not fit in their control, each with the
// pixels (lines, for a wrapped label) it needs and has: what a reader would see cut off or
// wrapped out of sight.
inline QStringList ClippedTexts(const QWidget& window) {
    QStringList clipped;
    const auto check = [&](const QString& text, int need, int have) {
        if (need > have) {
            clipped << QStringLiteral("%1 (needs %2, has %3)").arg(text).arg(need).arg(have);
        }
    };
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window)) {
            continue;
        }
        const QFontMetrics metrics = widget->fontMetrics();
        if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
            // Where the style draws the text: the button less its frame and margins.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect contents =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            const QString text = QString(button->text()).remove(u'&');
            check(text, metrics.horizontalAdvance(text), contents.width());
        } else if (qobject_cast<const QRadioButton*>(widget) != nullptr ||
                   qobject_cast<const QCheckBox*>(widget) != nullptr) {
            const auto* box = static_cast<const QAbstractButton*>(widget);
            check(box->text(), box->sizeHint().width(), box->width());
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (label->text().isEmpty()) {
                continue;
            }
            if (label->wordWrap()) {
                // In lines: a line may stand a pixel or two taller than its label.
                const auto lines = [&](int pixels) {
                    return std::max(1, qRound(double(pixels) / metrics.lineSpacing()));
                };
                check(label->text(), lines(label->heightForWidth(label->width())),
                      lines(label->height()));
            } else {
                for (const QString& line : label->text().split(u'\n')) {
                    check(line, metrics.horizontalAdvance(line), label->contentsRect().width());
                }
            }
        } else if (const auto* list = qobject_cast<const CListCtrl*>(widget)) {
            const QHeaderView* header = list->horizontalHeader();
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin);
            for (const int column : list->ShownColumns()) {
                const QString text = list->ColumnHeader(column);
                check(text, header->fontMetrics().horizontalAdvance(text) + 2 * margin,
                      list->columnWidth(column));
            }
        } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
            check(group->title(), metrics.horizontalAdvance(group->title()), group->width());
        }
    }
    return clipped;
}
