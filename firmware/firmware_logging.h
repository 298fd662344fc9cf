#pragma once

#include <QLoggingCategory>

// The firmware service: start, port, fall-back and stop; off below warnings unless switched on,
// e.g. QT_LOGGING_RULES="vemo.firmware.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcFirmware)
