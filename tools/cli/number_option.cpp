#include "tools/cli/number_option.h"

#include "tools/cli/scan_options.h"

bool ReadWholeNumberOption(const QCommandLineParser& parser, const char* command, const char* name,
                           int max, int& out) {
    const QString option = QLatin1String(name);
    if (!parser.isSet(option)) {
        return true;
    }
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < 1 || value > max) {
        PrintError(QStringLiteral("vemo-cli %1: --%2 takes a whole number from 1 to %3\n")
                       .arg(QLatin1String(command), option)
                       .arg(max));
        return false;
    }
    out = value;
    return true;
}
