#include <QDir>

#include "history/history_location.h"

QString HistoryPath() {
    return QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA")) +
           QStringLiteral("/vemo/history.sqlite");
}

std::string HistoryUserName() {
    return qEnvironmentVariable("USERNAME").toStdString();
}

// The local application data folder is the user's own already.
bool PrepareHistoryFolder(const QString& folder) {
    return QDir().mkpath(folder);
}
