#include "tools/cli/checked_output.h"
#include "tools/cli/command.h"
#include "tools/cli/plant_input.h"
#include "tools/cli/plant_report.h"
#include "tools/cli/scan_options.h"
#include "tools/cli/scan_session.h"

namespace {

struct PlanArguments {
    QString file;
    ScanOptions scan;
    bool json = false;
};

bool ReadPlanArguments(const QStringList& arguments, PlanArguments& out) {
    QCommandLineParser parser;
    AddScanOptions(parser);
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print one JSON object per module.")});
    if (!ParseCommandLine(parser, "plan", arguments) ||
        !ReadScanOptions(parser, "plan", out.scan)) {
        return false;
    }
    if (parser.positionalArguments().size() != 1) {
        PrintError(QStringLiteral("vemo-cli plan: give exactly one plant file\n"));
        return false;
    }
    out.file = parser.positionalArguments().first();
    out.json = parser.isSet(QStringLiteral("json"));
    return true;
}

int RunPlan(const QStringList& arguments) {
    PlanArguments plan;
    if (!ReadPlanArguments(arguments, plan)) {
        return kExitInvalidInput;
    }
    CCheckedOutput out(stdout);
    CPlantReport report(plan.json, out);
    CScanSession session;
    PlantStart start;
    int status = kExitOk;
    if (StartPlant(plan.file, plan.scan, "plan", session, report, start, status)) {
        for (const PlantStep& step : start.plan.steps) {
            report.Add(LineOfStep(step, start.rows, start.modules));
        }
        PrintError(report.Summary() + u'\n');
        status = start.plan.Matches() ? kExitOk : kExitFailed;
    }
    report.End();
    QString reason;
    if (!out.Finish(reason)) {
        PrintError(QStringLiteral("vemo-cli plan: cannot write the output: %1\n").arg(reason));
        return status == kExitOk ? kExitFailed : status;
    }
    return status;
}

}  // namespace

extern const CliCommand kPlanCommand = {
    "plan",
    "FILE [--json] [--seconds N] [--interface NAME]",
    "Compares a plant file with a scan and prints what apply would change.",
    "FILE is the device list as the window's \"导出列表…\" or scan --csv writes it, edited\n"
    "anywhere: UTF-8 with or without a byte-order mark, CRLF or LF, ',' or ';' between\n"
    "cells, the window's or scan --csv's headers in any order (mac, ip, mask, gateway and\n"
    "ipMode are needed; interface and name are used when present; others are ignored).\n"
    "ipMode is dhcp, static, a number, 自动获取 or 静态设置. A module is named by its MAC, and\n"
    "by MAC and interface where it answers on two links.\n"
    "Each module gets one action: unchanged, change (each field old -> new), missing (in the\n"
    "file, not found) or unlisted (found, not in the file; left alone). A missing module\n"
    "whose row names a model (the model column) and in whose place exactly one unlisted\n"
    "module of that model answers on the row's interface has a replacement: msg names it\n"
    "and --json adds the key replacement {\"old\": OLD, \"new\": NEW} (apply --replace\n"
    "gives it the row); with two or more candidates msg names them and nothing is guessed.\n"
    "A plan is refused,\n"
    "and nothing sent, for one module listed twice, two modules on one fixed address\n"
    "(unlisted modules keep theirs), a network or broadcast address, a mask that is not\n"
    "contiguous, a name outside 0-9 A-Z a-z _ (up to 16) or a MAC on several links without\n"
    "an interface; a gateway outside the subnet is a warning.\n"
    "A file holding what no plant has is refused: more than 100000 module lines, a header\n"
    "of more than 256 cells, a line of 16 cells more than its header, a cell longer than\n"
    "1024 bytes, or more than 64 MiB; a message quotes at most 64 characters of a cell.\n"
    "--json           one object per line with the keys mac, interface, action, changes,\n"
    "                 changed, msg: changes is {\"field\": {\"old\": ..., \"new\": ...}} for\n"
    "                 the fields name, ipMode, ip, mask, gateway; changed is true when a\n"
    "                 command would be sent; a bad file is one line with action \"invalid\",\n"
    "                 each refusal one with action \"refused\", msg naming the line\n"
    "--seconds N, --interface NAME\n"
    "                 as for scan\n"
    "Exit status: 0 every listed module matches the file; 1 changes are pending or modules\n"
    "are missing; 2 invalid arguments or file, or an unsound plan; 4 no module answered;\n"
    "5 no socket could be opened.",
    RunPlan,
};
