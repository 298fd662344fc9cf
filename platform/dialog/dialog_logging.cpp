/*
 * Holds the single definition behind the category its header declares, with warnings as threshold.
 */
#include "platform/dialog/dialog_logging.h"

Q_LOGGING_CATEGORY(lcDialog, "vemo.platform.dialog", QtWarningMsg)
