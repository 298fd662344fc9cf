#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A campaign's state. A campaign whose process ended without finishing it is Interrupted: the
// journal stores Running, and reads it back as Interrupted once no live process holds it.
enum class CampaignState : uint8_t { Running, Paused, Interrupted, Aborted, Done };

// "running", "paused", "interrupted", "aborted", "done".
const char* CampaignStateName(CampaignState state);
std::optional<CampaignState> CampaignStateFromName(std::string_view name);

// One target of a campaign, as its journal keeps it. Texts as the history shows them.
struct CampaignTarget {
    std::string interface;
    std::string mac;      // "00:1A:2B:3C:4D:5E"
    std::string address;  // as the module reported it
    std::string model;
    std::string version;    // as the module reported it when the campaign began
    uint32_t attempts = 0;  // the times it was told, over every run
    // "pending" until it is first told, "told" from just before it is told until its outcome;
    // then the outcome's name ("updated", "timeout", ...).
    std::string result = "pending";

    friend bool operator==(const CampaignTarget&, const CampaignTarget&) = default;
};

// The result a target keeps while it has none of its own yet.
inline constexpr std::string_view kCampaignTargetPending = "pending";
inline constexpr std::string_view kCampaignTargetTold = "told";

// Whether a target of this result needs nothing more: updated, or left alone for its model or
// version. Every other result is told again when the campaign is resumed.
bool CampaignTargetSettled(std::string_view result);

// What a campaign is begun with.
struct CampaignStart {
    std::string imagePath;  // absolute
    std::string imageSha256;
    std::string options;  // the campaign's options, as the front end writes them down
};

struct CampaignSummary {
    int64_t id = 0;
    int64_t startedMs = 0;  // UTC, milliseconds since 1970
    std::string frontEnd;
    std::string user;
    CampaignStart start;
    CampaignState state = CampaignState::Running;
    std::vector<std::pair<std::string, size_t>> counts;  // result -> targets, by result's name
    size_t unsettled = 0;  // targets a resume would tell (or find updated)
};

// The journal as it is read back is outside input: a row's texts become a summary's fields only
// through this, which takes any bytes. False for a row that cannot be a campaign (an unknown
// state); `held`: whether a live process runs it.
bool DecodeCampaignRow(int64_t id, int64_t startedMs, std::string_view frontEnd,
                       std::string_view user, std::string_view imagePath,
                       std::string_view imageSha256, std::string_view options,
                       std::string_view state, bool held, CampaignSummary& out);

// Adds `targets` targets of this result to the summary's counts (kept in the order of the names);
// a result that no target can have is counted as "unknown".
void CountCampaignTargets(std::string_view result, size_t targets, CampaignSummary& out);
