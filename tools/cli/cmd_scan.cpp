#include <unistd.h>

#include <set>

#include "tools/cli/checked_output.h"
#include "tools/cli/command.h"
#include "tools/cli/row_output.h"
#include "tools/cli/scan_options.h"
#include "tools/cli/scan_session.h"

namespace {

struct ScanArguments {
    ScanOptions scan;
    RowFormat format = RowFormat::kTable;
    bool quiet = false;
};

bool ReadScanArguments(const QStringList& arguments, ScanArguments& out) {
    QCommandLineParser parser;
    AddScanOptions(parser);
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print one JSON array.")});
    parser.addOption(
        {QStringLiteral("jsonl"), QStringLiteral("Print one JSON object per line as heard.")});
    parser.addOption({QStringLiteral("csv"), QStringLiteral("Print CSV with a header line.")});
    parser.addOption({QStringLiteral("quiet"), QStringLiteral("Print nothing but the data.")});
    if (!ParseCommandLine(parser, "scan", arguments) ||
        !ReadScanOptions(parser, "scan", out.scan)) {
        return false;
    }
    int formats = 0;
    for (const auto& [option, format] :
         {std::pair{"json", RowFormat::kJson}, std::pair{"jsonl", RowFormat::kJsonLines},
          std::pair{"csv", RowFormat::kCsv}}) {
        if (parser.isSet(QLatin1String(option))) {
            out.format = format;
            ++formats;
        }
    }
    if (formats > 1) {
        PrintError(
            QStringLiteral("vemo-cli scan: give at most one of --json, --jsonl and --csv\n"));
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        PrintError(QStringLiteral("vemo-cli scan: takes no arguments, only options ('%1' is "
                                  "not one); see vemo-cli scan --help\n")
                       .arg(parser.positionalArguments().first()));
        return false;
    }
    out.quiet = parser.isSet(QStringLiteral("quiet"));
    return true;
}

QString Counted(size_t count, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// "N modules on K interfaces": modules by MAC, interfaces they answered on.
QString Summary(const CScanSession& session) {
    std::set<std::array<uint8_t, 6>> macs;
    std::set<const CDeviceSocket*> sockets;
    for (const DeviceInfo_tag& device : session.Devices().Records()) {
        macs.insert(device.mac);
        sockets.insert(device.socket);
    }
    return Counted(macs.size(), "module", "modules") + QStringLiteral(" on ") +
           Counted(sockets.size(), "interface", "interfaces") + u'\n';
}

int RunScan(const QStringList& arguments) {
    ScanArguments options;
    if (!ReadScanArguments(arguments, options)) {
        return kExitInvalidInput;
    }
    CCheckedOutput out(stdout);
    CRowWriter writer(options.format, out);
    CScanSession session;
    session.OnNewDevice([&](const DeviceInfo_tag& device) {
        writer.Add(RowOf(device, session.InterfaceOf(device.socket)));
    });
    int status = kExitOk;
    if (!OpenAndScan(session, options.scan, "scan", status)) {
        return status;
    }
    writer.End();
    QString reason;
    if (!out.Finish(reason)) {
        PrintError(QStringLiteral("vemo-cli scan: cannot write the output: %1\n").arg(reason));
        return kExitFailed;
    }
    if (session.Devices().Count() == 0) {
        if (!options.quiet) {
            PrintError(QStringLiteral("vemo-cli scan: no module answered on %1\n")
                           .arg(Counted(session.InterfaceCount(), "interface", "interfaces")));
        }
        return kExitNothingFound;
    }
    if (!options.quiet && !isatty(fileno(stdout))) {
        PrintError(Summary(session));
    }
    return kExitOk;
}

}  // namespace

extern const CliCommand kScanCommand = {
    "scan",
    "[--seconds N] [--interface NAME] [--json | --jsonl | --csv] [--quiet]",
    "Runs one scan cycle on every interface and lists the modules that answered.",
    "Requests go out at ticks 1, 5 and 9 of a 10-tick cycle, as in the window. A module that\n"
    "answers on two interfaces has a row for each.\n"
    "--seconds N      ticks of the cycle (1 s each; default 10)\n"
    "--interface NAME only this interface\n"
    "--json           one array of objects with the keys interface, ifIndex, mac, name,\n"
    "                 model, version, ip, mask, gateway, ipMode; written as modules answer\n"
    "--jsonl          the same objects, one per line, each as its module is first heard\n"
    "--csv            the same columns as CSV with a header line\n"
    "--quiet          nothing on standard error but errors\n"
    "The table shows ipMode as dhcp, static or the number the module reports; JSON and CSV\n"
    "keep the number. The table and CSV show control characters as \\xHH and a backslash as\n"
    "\\\\; CSV puts ' before a text starting with = + - or @. JSON holds the texts exactly.\n"
    "When standard output is not a terminal, \"N modules on K interfaces\" goes to standard\n"
    "error.\n"
    "Exit status: 0 modules found; 1 the output could not be written; 2 invalid arguments\n"
    "or no such interface; 4 no module answered; 5 no socket could be opened.",
    RunScan,
};
