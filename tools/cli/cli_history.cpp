#include "tools/cli/cli_history.h"

#include "history/history_location.h"
#include "tools/cli/scan_options.h"

CCliHistory::CCliHistory(const char* command)
    : CHistoryStore(HistoryPath(), "vemo-cli", HistoryUserName(),
                    [command, path = HistoryPath()](const QString& reason) {
                        PrintError(QStringLiteral("vemo-cli %1: the history %2 cannot be written, "
                                                  "going on without it: %3\n")
                                       .arg(QLatin1String(command), path, reason));
                    }) {}
