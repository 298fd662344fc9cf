/*
 * Defines the lcNet logging category with warnings as its default threshold.
 */
#include "platform/net/net_logging.h"

Q_LOGGING_CATEGORY(lcNet, "vemo.platform.net", QtWarningMsg)
