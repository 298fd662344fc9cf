#pragma once

#include <QLoggingCategory>

// The windows' own events; QT_LOGGING_RULES="vemo.ui.debug=true" shows them.
Q_DECLARE_LOGGING_CATEGORY(lcUi)
