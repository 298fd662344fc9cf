#include "tools/cli/scan_options.h"

#include <cstdio>

#include "tools/cli/number_option.h"

namespace {

constexpr int kMaxSeconds = 3600;

}  // namespace

void AddScanOptions(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("seconds"),
                      QStringLiteral("Length of one scan cycle in one-second ticks (default 10)."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("interface"),
                      QStringLiteral("Scan only on the interface with this name."),
                      QStringLiteral("NAME")});
}

bool ReadScanOptions(const QCommandLineParser& parser, const char* command, ScanOptions& out) {
    if (!ReadWholeNumberOption(parser, command, "seconds", kMaxSeconds, out.seconds)) {
        return false;
    }
    out.interface = parser.value(QStringLiteral("interface"));
    return true;
}

bool ParseCommandLine(QCommandLineParser& parser, const char* name, const QStringList& arguments) {
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (parser.parse(QStringList{QLatin1String(name)} + arguments)) {
        return true;
    }
    PrintError(QStringLiteral("vemo-cli %1: %2\nsee vemo-cli %1 --help\n")
                   .arg(QLatin1String(name), parser.errorText()));
    return false;
}

void PrintOut(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void PrintError(const QString& text) {
    std::fputs(text.toUtf8().constData(), stderr);
}
