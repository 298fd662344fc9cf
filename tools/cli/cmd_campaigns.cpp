#include <QCommandLineParser>
#include <algorithm>

#include "history/campaign_journal.h"
#include "tools/cli/checked_output.h"
#include "tools/cli/cli_history.h"
#include "tools/cli/command.h"
#include "tools/cli/display_text.h"
#include "tools/cli/history_time.h"
#include "tools/cli/json_object.h"
#include "tools/cli/scan_options.h"

namespace {

QString Visible(const std::string& utf8) {
    return VisibleText(QString::fromStdString(utf8));
}

// "updated 12, timeout 1"
QString CountsText(const CampaignSummary& campaign) {
    QStringList parts;
    for (const auto& [result, number] : campaign.counts) {
        parts << QStringLiteral("%1 %2").arg(Visible(result)).arg(number);
    }
    return parts.join(QStringLiteral(", "));
}

// The keys in the order the help gives.
QString CampaignJsonLine(const CampaignSummary& campaign) {
    CJsonObject counts;
    for (const auto& [result, number] : campaign.counts) {
        counts.Integer(result.c_str(), static_cast<int64_t>(number));
    }
    return CJsonObject()
        .Integer("id", campaign.id)
        .Text("started", HistoryTimeUtc(campaign.startedMs))
        .Text("frontend", campaign.frontEnd)
        .Text("image_sha256", campaign.start.imageSha256)
        .Text("state", CampaignStateName(campaign.state))
        .Object("counts", counts)
        .ToLine();
}

void WriteTable(const std::vector<CampaignSummary>& campaigns, CCheckedOutput& out) {
    constexpr size_t kColumns = 6;
    std::vector<std::array<QString, kColumns>> rows = {
        {QStringLiteral("id"), QStringLiteral("started"), QStringLiteral("frontEnd"),
         QStringLiteral("state"), QStringLiteral("image"), QStringLiteral("counts")}};
    for (const CampaignSummary& campaign : campaigns) {
        rows.push_back({QString::number(campaign.id), HistoryTimeLocal(campaign.startedMs),
                        Visible(campaign.frontEnd),
                        QLatin1String(CampaignStateName(campaign.state)),
                        Visible(campaign.start.imagePath), CountsText(campaign)});
    }
    std::array<int, kColumns> widths{};
    for (const auto& row : rows) {
        for (size_t c = 0; c < kColumns; ++c) {
            widths[c] = std::max(widths[c], DisplayWidth(row[c]));
        }
    }
    for (const auto& row : rows) {
        QString line;
        for (size_t c = 0; c + 1 < kColumns; ++c) {
            line += row[c] + QString(widths[c] - DisplayWidth(row[c]) + 2, u' ');
        }
        out.Write(line + row[kColumns - 1] + u'\n');
    }
}

int RunCampaigns(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("json"), QStringLiteral("One JSON object per campaign.")});
    if (!ParseCommandLine(parser, "campaigns", arguments)) {
        return kExitInvalidInput;
    }
    if (!parser.positionalArguments().isEmpty()) {
        PrintError(QStringLiteral("vemo-cli campaigns: takes options only\n"));
        return kExitInvalidInput;
    }
    CCliHistory history("campaigns");
    CCampaignJournal journal(history);
    std::vector<CampaignSummary> campaigns;
    QString reason;
    if (!journal.List(campaigns, reason)) {
        PrintError(
            QStringLiteral("vemo-cli campaigns: cannot read %1: %2\n").arg(history.Path(), reason));
        return kExitFailed;
    }
    CCheckedOutput out(stdout);
    if (parser.isSet(QStringLiteral("json"))) {
        for (const CampaignSummary& campaign : campaigns) {
            out.Write(CampaignJsonLine(campaign));
        }
    } else {
        WriteTable(campaigns, out);
    }
    if (!out.Finish(reason)) {
        PrintError(QStringLiteral("vemo-cli campaigns: cannot write the output: %1\n").arg(reason));
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

extern const CliCommand kCampaignsCommand = {
    "campaigns",
    "[--json]",
    "Lists the update campaigns of the history, newest first, and how far each got.",
    "Every update (by vemo-cli update or the window) is a campaign with an id; its image,\n"
    "options and targets are written to the history before a module is told, each outcome\n"
    "after, so that vemo-cli update --resume can finish it.\n"
    "state: running (its process runs it now), paused (stopped by Ctrl+C, a failing canary,\n"
    "the failure limit or targets not updated; resume continues it), interrupted (its\n"
    "process ended without finishing it: killed, crashed, or the machine went down),\n"
    "aborted (a second Ctrl+C) or done (every target updated or left alone).\n"
    "counts: the targets by result: updated, failed, timeout, skipped, interrupted, current,\n"
    "newer, not-applicable; pending (not told yet) and told (told, no outcome yet).\n"
    "--json   one JSON object per campaign, keys in this order: id (a whole number) started\n"
    "         (UTC, as 2026-12-30T07:00:05.123Z) frontend image_sha256 state counts (an\n"
    "         object: result -> number of targets)\n"
    "Without --json, a table in local time with the image's path.\n"
    "vemo-cli history --campaign ID lists a campaign's entries.\n"
    "Exit status: 0 listed (also when empty); 1 the history or the output could not be\n"
    "read or written; 2 invalid arguments.",
    RunCampaigns,
};
