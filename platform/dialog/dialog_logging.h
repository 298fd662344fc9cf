#pragma once

#include <QLoggingCategory>

// The dialog framework: dialogs opened and closed, message boxes shown; off below warnings unless
// switched on, e.g. QT_LOGGING_RULES="vemo.platform.dialog.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcDialog)
