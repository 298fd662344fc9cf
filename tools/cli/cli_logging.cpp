#include "tools/cli/cli_logging.h"

Q_LOGGING_CATEGORY(lcCli, "vemo.cli", QtWarningMsg)
