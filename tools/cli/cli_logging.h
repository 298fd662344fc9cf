#pragma once

#include <QLoggingCategory>

// vemo-cli's scans and commands; off below warnings unless switched on, e.g.
// QT_LOGGING_RULES="vemo.cli.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcCli)
