#pragma once

#include <QLoggingCategory>

// Interfaces used and skipped, device sockets bound and joined, replies dropped by reason; off
// below warnings unless switched on, e.g. QT_LOGGING_RULES="vemo.protocol.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcProtocol)
