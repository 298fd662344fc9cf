// The campaign journal is read back from a file that anyone with the user's rights may have
// changed. Each input is split into a state, a target's result and a campaign's options text, as
// the journal's columns hold them: the reader must stay inside them, take only the states and
// results it knows, and read back options that it writes out again the same.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "firmware/campaign_options_text.h"
#include "history/campaign_record.h"

namespace {

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// The next field up to a line feed, or the rest.
std::string_view Take(std::string_view& input) {
    const size_t end = input.find('\n');
    const std::string_view field = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view state = Take(input);
    const std::string_view result = Take(input);
    const std::string_view options = input;

    CampaignSummary summary;
    if (DecodeCampaignRow(1, 0, "", "", "", "", options, state, false, summary)) {
        Require(summary.state != CampaignState::Running);  // no process holds it
        Require(CampaignStateFromName(state).has_value());
    }
    CountCampaignTargets(result, 2, summary);
    for (const auto& [name, count] : summary.counts) {
        for (const char c : name) {
            Require((c >= 'a' && c <= 'z') || c == '-');  // safe as a JSON key
        }
        Require(count > 0);
    }

    const auto words = ParseCampaignOptions(options);
    if (words) {
        Require(FormatCampaignOptions(*words) == options);
        if (const auto rules = CampaignRulesFromOptions(*words)) {
            CampaignOptions again;
            AddCampaignRules(*rules, again);
            Require(CampaignRulesFromOptions(again).has_value());
        }
    }
    return 0;
}
