#include "history/history_logging.h"

Q_LOGGING_CATEGORY(lcHistory, "vemo.history", QtWarningMsg)
