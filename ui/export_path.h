#pragma once

#include <QDateTime>
#include <QString>

// The file name "导出列表…" suggests: the list's name with the moment of the export, so that
// exports of one day sort by time and never overwrite one another.
QString SuggestedExportName(const QDateTime& now);

// The save dialog of "导出列表…", in the user's documents folder with the suggested name; the
// chosen path with ".csv" added when the operator typed none, or empty when cancelled.
QString ChooseExportPath();
