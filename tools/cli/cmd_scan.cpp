#include "tools/cli/command.h"
#include "tools/cli/row_output.h"
#include "tools/cli/scan_options.h"
#include "tools/cli/scan_session.h"

namespace {

int RunScan(const QStringList& arguments) {
    QCommandLineParser parser;
    AddScanOptions(parser);
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print one JSON array.")});
    parser.addOption({QStringLiteral("csv"), QStringLiteral("Print CSV with a header line.")});
    ScanOptions options;
    if (!ParseCommandLine(parser, "scan", arguments) || !ReadScanOptions(parser, options)) {
        return kExitInvalidInput;
    }
    const bool json = parser.isSet(QStringLiteral("json"));
    const bool csv = parser.isSet(QStringLiteral("csv"));
    if ((json && csv) || !parser.positionalArguments().isEmpty()) {
        PrintError(QStringLiteral("vemo-cli scan: takes no arguments, and --json or --csv\n"));
        return kExitInvalidInput;
    }
    CScanSession session;
    if (!OpenAndScan(session, options, "scan")) {
        return kExitInvalidInput;
    }
    const auto rows = RowsOf(session);
    PrintOut(json ? FormatJson(rows) : csv ? FormatCsv(rows) : FormatTable(rows));
    return kExitOk;
}

}  // namespace

extern const CliCommand kScanCommand = {
    "scan",
    "[--seconds N] [--interface NAME] [--json | --csv]",
    "Runs one scan cycle on every interface and lists the modules that answered.",
    "Requests go out at ticks 1, 5 and 9 of a 10-tick cycle, as in the window.\n"
    "--seconds N      ticks of the cycle (1 s each; default 10)\n"
    "--interface NAME only this interface\n"
    "--json           one array of objects with the keys interface, ifIndex, mac, name,\n"
    "                 model, version, ip, mask, gateway, ipMode\n"
    "--csv            the same columns as CSV with a header line\n"
    "Exit status: 0 when the scan ran, 2 on invalid arguments.",
    RunScan,
};
