#pragma once

#include <span>

#include "platform/dialog/list_control.h"

inline constexpr char kColumnContext[] = "ReportColumns";

// One column of a report list as a window lays it out.
struct ColumnLayout {
    const char* header;  // UTF-8, marked QT_TRANSLATE_NOOP(kColumnContext, ...)
    int width;
    ListColumnFormat format;
    ColumnOrder order = ColumnOrder::kText;  // how a click on its header sorts, where one does
};

// Gives the list its columns in order, with full-row selection and grid lines.
void LayOutReportColumns(CListCtrl& list, std::span<const ColumnLayout> columns);

// How wide the list must be to show every column without scrolling.
int WidthToShowColumns(const CListCtrl& list);

// Widens the list's window so that every column shows without scrolling, as far as the window's
// screen has room; for a window whose list grows with it.
void WidenToShowColumns(QWidget& window, const CListCtrl& list);
