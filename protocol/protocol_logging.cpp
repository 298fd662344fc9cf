#include "protocol/protocol_logging.h"

Q_LOGGING_CATEGORY(lcProtocol, "vemo.protocol", QtWarningMsg)
