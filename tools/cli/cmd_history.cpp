#include <QCommandLineParser>
#include <algorithm>
#include <array>

#include "history/history_location.h"
#include "protocol/codec/device_info_text.h"
#include "tools/cli/checked_output.h"
#include "tools/cli/cli_history.h"
#include "tools/cli/command.h"
#include "tools/cli/display_text.h"
#include "tools/cli/history_time.h"
#include "tools/cli/json_object.h"
#include "tools/cli/scan_options.h"

namespace {

struct HistoryArguments {
    HistoryFilter filter;
    bool json = false;
};

bool ReadHistoryArguments(const QStringList& arguments, HistoryArguments& out) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("json"), QStringLiteral("One JSON object per entry.")});
    parser.addOption({QStringLiteral("mac"), QStringLiteral("Only this module's entries."),
                      QStringLiteral("MAC")});
    parser.addOption({QStringLiteral("since"), QStringLiteral("Only entries from TIME on."),
                      QStringLiteral("TIME")});
    parser.addOption({QStringLiteral("campaign"), QStringLiteral("Only this campaign's entries."),
                      QStringLiteral("ID")});
    if (!ParseCommandLine(parser, "history", arguments)) {
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        PrintError(QStringLiteral("vemo-cli history: takes options only\n"));
        return false;
    }
    out.json = parser.isSet(QStringLiteral("json"));
    if (parser.isSet(QStringLiteral("mac"))) {
        std::array<uint8_t, 6> mac{};
        const QString text = parser.value(QStringLiteral("mac"));
        if (!ParseMac(text.toStdString(), mac)) {
            PrintError(QStringLiteral("vemo-cli history: '%1' is not a MAC address like "
                                      "00:1A:2B:3C:4D:5E\n")
                           .arg(VisibleText(text)));
            return false;
        }
        out.filter.mac = FormatMac(mac);
    }
    if (parser.isSet(QStringLiteral("since"))) {
        const QString text = parser.value(QStringLiteral("since"));
        out.filter.sinceMs = ParseHistoryTime(text);
        if (!out.filter.sinceMs) {
            PrintError(QStringLiteral("vemo-cli history: --since '%1' is not a date like "
                                      "2026-12-30 or a time like 2026-12-30T08:00\n")
                           .arg(VisibleText(text)));
            return false;
        }
    }
    if (parser.isSet(QStringLiteral("campaign"))) {
        bool number = false;
        const QString text = parser.value(QStringLiteral("campaign"));
        out.filter.campaign = text.toLongLong(&number);
        if (!number || *out.filter.campaign < 1) {
            PrintError(QStringLiteral("vemo-cli history: --campaign takes a campaign's id, a "
                                      "whole number (vemo-cli campaigns lists them), not '%1'\n")
                           .arg(VisibleText(text)));
            return false;
        }
    }
    return true;
}

constexpr size_t kColumns = 10;
constexpr std::array<const char*, kColumns> kHeader = {"time",   "frontEnd", "user",  "interface",
                                                       "mac",    "address",  "model", "action",
                                                       "change", "result"};

// The table's cells, every text made visible; the image's SHA-256 has a line of its own below.
std::array<QString, kColumns> Cells(const HistoryEntry& entry) {
    const auto text = [](const std::string& utf8) {
        return VisibleText(QString::fromStdString(utf8));
    };
    return {HistoryTimeLocal(entry.timeMs),
            text(entry.frontEnd),
            text(entry.user),
            text(entry.interface),
            text(entry.mac),
            text(entry.address),
            text(entry.model),
            text(entry.action),
            text(entry.before) + QStringLiteral(" -> ") + text(entry.after),
            text(entry.result)};
}

QString TableLine(const std::array<QString, kColumns>& cells,
                  const std::array<int, kColumns>& widths) {
    QString line;
    for (size_t c = 0; c + 1 < kColumns; ++c) {
        line += cells[c] + QString(widths[c] - DisplayWidth(cells[c]) + 2, u' ');
    }
    return line + cells[kColumns - 1] + u'\n';
}

void WriteTable(const std::vector<HistoryEntry>& entries, CCheckedOutput& out) {
    std::array<QString, kColumns> header;
    std::array<int, kColumns> widths{};
    for (size_t c = 0; c < kColumns; ++c) {
        header[c] = QLatin1String(kHeader[c]);
        widths[c] = DisplayWidth(header[c]);
    }
    for (const HistoryEntry& entry : entries) {
        const auto cells = Cells(entry);
        for (size_t c = 0; c < kColumns; ++c) {
            widths[c] = std::max(widths[c], DisplayWidth(cells[c]));
        }
    }
    out.Write(TableLine(header, widths));
    for (const HistoryEntry& entry : entries) {
        out.Write(TableLine(Cells(entry), widths));
        if (!entry.imageSha256.empty()) {
            out.Write(QStringLiteral("    image SHA-256 %1\n")
                          .arg(VisibleText(QString::fromStdString(entry.imageSha256))));
        }
    }
}

// The keys in the order the help gives.
QString HistoryJsonLine(const HistoryEntry& entry) {
    CJsonObject line;
    line.Text("time", HistoryTimeUtc(entry.timeMs))
        .Text("frontEnd", entry.frontEnd)
        .Text("user", entry.user)
        .Text("interface", entry.interface)
        .Text("mac", entry.mac)
        .Text("address", entry.address)
        .Text("model", entry.model)
        .Text("action", entry.action)
        .Text("before", entry.before)
        .Text("after", entry.after)
        .Text("result", entry.result)
        .Text("imageSha256", entry.imageSha256);
    if (entry.campaign > 0) {
        line.Integer("campaign", entry.campaign);
    } else {
        line.Null("campaign");
    }
    return line.ToLine();
}

int RunHistory(const QStringList& arguments) {
    HistoryArguments options;
    if (!ReadHistoryArguments(arguments, options)) {
        return kExitInvalidInput;
    }
    CCliHistory history("history");
    std::vector<HistoryEntry> entries;
    QString reason;
    if (!history.Read(options.filter, entries, reason)) {
        PrintError(
            QStringLiteral("vemo-cli history: cannot read %1: %2\n").arg(history.Path(), reason));
        return kExitFailed;
    }
    CCheckedOutput out(stdout);
    if (options.json) {
        for (const HistoryEntry& entry : entries) {
            out.Write(HistoryJsonLine(entry));
        }
    } else {
        WriteTable(entries, out);
    }
    if (!out.Finish(reason)) {
        PrintError(QStringLiteral("vemo-cli history: cannot write the output: %1\n").arg(reason));
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

extern const CliCommand kHistoryCommand = {
    "history",
    "[--json] [--mac MAC] [--since TIME] [--campaign ID]",
    "Lists what the window and vemo-cli sent to modules and how their updates ended.",
    "The history is one database per user, $XDG_STATE_HOME/vemo/history.sqlite\n"
    "(~/.local/state/vemo without the variable), oldest entry first. Every set-network\n"
    "command sent (by set, apply or the window) and every update outcome is an entry.\n"
    "Reading writes nothing to the database: a history in a read-only folder or an archived\n"
    "copy is read.\n"
    "--json        one JSON object per entry, keys in this order: time frontEnd user\n"
    "              interface mac address model action before after result imageSha256\n"
    "              campaign; time in UTC, as 2026-12-30T07:00:05.123Z; campaign: the id of\n"
    "              the update campaign the entry belongs to, or null\n"
    "--mac MAC     only the entries of this module\n"
    "--since TIME  only the entries from TIME on: a date (2026-12-30, from local midnight)\n"
    "              or a date and time (2026-12-30T08:00, local unless it ends in Z or an\n"
    "              offset such as +01:00)\n"
    "--campaign ID only the entries of this update campaign (see vemo-cli campaigns)\n"
    "Without --json, a table in local time, each update's image SHA-256 on a line below it.\n"
    "Exit status: 0 listed (also when empty); 1 the history or the output could not be\n"
    "read or written; 2 invalid arguments.",
    RunHistory,
};
