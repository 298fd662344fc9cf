/*
 * Defines the windows' log category, which shows warnings and above by default.
 */
#include "ui/ui_logging.h"

Q_LOGGING_CATEGORY(lcUi, "vemo.ui", QtWarningMsg)
