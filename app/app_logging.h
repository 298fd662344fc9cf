#pragma once

#include <QLoggingCategory>

// Start-up and the single-copy rule; switched on with QT_LOGGING_RULES="vemo.app.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcApp)
