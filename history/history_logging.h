#pragma once

#include <QLoggingCategory>

// The history database: entries that could not be written and why.
Q_DECLARE_LOGGING_CATEGORY(lcHistory)
