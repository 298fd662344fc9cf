#include "history/campaign_record.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::pair<CampaignState, const char*>, 5> kStateNames = {{
    {CampaignState::Running, "running"},
    {CampaignState::Paused, "paused"},
    {CampaignState::Interrupted, "interrupted"},
    {CampaignState::Aborted, "aborted"},
    {CampaignState::Done, "done"},
}};

// What a target's result can be; a journal that says anything else is counted as "unknown".
constexpr std::string_view kTargetResults[] = {
    "pending", "told",    "updated", "failed",      "timeout",        "interrupted",
    "skipped", "current", "newer",   "unconfirmed", "not-applicable", "fetched"};

std::string_view KnownResult(std::string_view result) {
    for (const std::string_view known : kTargetResults) {
        if (result == known) {
            return known;
        }
    }
    return "unknown";
}

}  // namespace

const char* CampaignStateName(CampaignState state) {
    for (const auto& [known, name] : kStateNames) {
        if (known == state) {
            return name;
        }
    }
    return "running";
}

std::optional<CampaignState> CampaignStateFromName(std::string_view name) {
    for (const auto& [state, known] : kStateNames) {
        if (name == known) {
            return state;
        }
    }
    return std::nullopt;
}

bool CampaignTargetSettled(std::string_view result) {
    return result == "updated" || result == "current" || result == "newer" ||
           result == "not-applicable";
}

bool DecodeCampaignRow(int64_t id, int64_t startedMs, std::string_view frontEnd,
                       std::string_view user, std::string_view imagePath,
                       std::string_view imageSha256, std::string_view options,
                       std::string_view state, bool held, CampaignSummary& out) {
    const auto known = CampaignStateFromName(state);
    // Interrupted is never written: the journal says running, the lock says whether it is.
    if (id <= 0 || !known || *known == CampaignState::Interrupted) {
        return false;
    }
    out = CampaignSummary{};
    out.id = id;
    out.startedMs = startedMs;
    out.frontEnd = frontEnd;
    out.user = user;
    out.start = {std::string(imagePath), std::string(imageSha256), std::string(options)};
    out.state = *known == CampaignState::Running && !held ? CampaignState::Interrupted : *known;
    return true;
}

void CountCampaignTargets(std::string_view stored, size_t targets, CampaignSummary& out) {
    const std::string_view result = KnownResult(stored);
    const auto at = std::lower_bound(out.counts.begin(), out.counts.end(), result,
                                     [](const std::pair<std::string, size_t>& count,
                                        std::string_view name) { return count.first < name; });
    if (at != out.counts.end() && at->first == result) {
        at->second += targets;
    } else {
        out.counts.insert(at, {std::string(result), targets});
    }
    out.unsettled += CampaignTargetSettled(result) ? 0 : targets;
}
