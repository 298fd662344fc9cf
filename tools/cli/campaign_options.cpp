#include "tools/cli/campaign_options.h"

#include <algorithm>

#include "tools/cli/display_text.h"
#include "tools/cli/number_option.h"
#include "tools/cli/scan_options.h"

namespace {

constexpr int kMaxParallel = 65535;
constexpr int kMaxRetries = 100;
constexpr uint32_t kMaxFailCount = 1000000;
constexpr int kMaxHoldSeconds = 24 * 3600;

}  // namespace

void AddCampaignOptions(QCommandLineParser& parser) {
    const auto add = [&](const char* name, const char* help, const char* value = nullptr) {
        parser.addOption(
            {QLatin1String(name), QLatin1String(help), value ? QLatin1String(value) : QString()});
    };
    add("reinstall", "Also tell modules that already run the image's version.");
    add("allow-downgrade", "Also tell modules that run a newer version than the image's.");
    add("max-parallel", "At most N modules fetching at once, each told on its own.", "N");
    add("max-fail", "Tell nobody new once N (or N% of the) modules failed.", "N|N%");
    add("retry", "Tell a failed or timed-out module again, up to K times.", "K");
    add("serve-unlisted", "Also answer requests from modules no target names.");
    add("canary", "Tell N modules first; the rest only once all of them are updated.", "N");
    add("hold", "After the canary is updated, wait S seconds more before the rest.", "S");
}

bool ReadCampaignOptions(const QCommandLineParser& parser, CampaignRules& out) {
    out.versions.reinstall = parser.isSet(QStringLiteral("reinstall"));
    out.versions.allowDowngrade = parser.isSet(QStringLiteral("allow-downgrade"));
    out.serveUnlisted = parser.isSet(QStringLiteral("serve-unlisted"));
    int parallel = 0;
    int retries = 0;
    int canary = 0;
    int hold = 0;
    if (!ReadWholeNumberOption(parser, "update", "max-parallel", kMaxParallel, parallel) ||
        !ReadWholeNumberOption(parser, "update", "retry", kMaxRetries, retries) ||
        !ReadWholeNumberOption(parser, "update", "canary", kMaxParallel, canary) ||
        !ReadWholeNumberOption(parser, "update", "hold", kMaxHoldSeconds, hold)) {
        return false;
    }
    if (parser.isSet(QStringLiteral("hold")) && canary == 0) {
        PrintError(QStringLiteral("vemo-cli update: --hold goes with --canary N\n"));
        return false;
    }
    out.canary = static_cast<size_t>(canary);
    out.holdMs = int64_t{hold} * 1000;
    out.waves.maxParallel = static_cast<size_t>(parallel);
    out.waves.retries = static_cast<uint32_t>(retries);
    const QString maxFail = QStringLiteral("max-fail");
    if (parser.isSet(maxFail)) {
        out.waves.failLimited = true;
        const auto limit = ParseFailLimit(parser.value(maxFail).toStdString());
        if (limit) {
            out.waves.maxFail = *limit;
        } else {
            PrintError(QStringLiteral("vemo-cli update: --max-fail takes a whole number from 1 "
                                      "to %1, or a share from 1% to 100%, not '%2'\n")
                           .arg(kMaxFailCount)
                           .arg(VisibleText(parser.value(maxFail))));
            return false;
        }
    }
    return true;
}
