#pragma once

#include <QLoggingCategory>

// Sockets, interface snapshots and receive buffers; off below warnings unless switched on, e.g.
// QT_LOGGING_RULES="vemo.platform.net.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcNet)
