#pragma once

#include <QCommandLineParser>

// Reads the option --`name` of vemo-cli `command` as a whole number from 1 to `max`. An option not
// given leaves `out` as it is. False, with "vemo-cli COMMAND: --NAME takes a whole number from 1
// to MAX" on standard error, for any other value.
bool ReadWholeNumberOption(const QCommandLineParser& parser, const char* command, const char* name,
                           int max, int& out);
