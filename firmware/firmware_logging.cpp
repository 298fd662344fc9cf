#include "firmware/firmware_logging.h"

Q_LOGGING_CATEGORY(lcFirmware, "vemo.firmware", QtWarningMsg)
