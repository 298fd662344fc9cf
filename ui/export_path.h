#pragma once

#include <QDateTime>
#include <QString>

// The file name an export suggests: what is exported with the moment of the export, so that
// exports of one day sort by time and never overwrite one another.
QString SuggestedExportName(const QString& what, const QDateTime& now);

// The save dialog of an export to CSV, in the user's documents folder with the suggested name;
// the chosen path with ".csv" added when the operator typed none, or empty when cancelled.
QString ChooseExportPath(const QString& title, const QString& what);
