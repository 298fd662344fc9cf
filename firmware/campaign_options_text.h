#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "firmware/campaign_rules.h"

// A campaign's options as its journal keeps them: "key=value" words joined by spaces, such as
// "max-parallel=64 max-fail=10% retry=2 canary=5 hold=30". The rules' own keys are read by both
// front ends; a front end adds keys of its own (vemo-cli: timeout, stall-timeout, ...).
using CampaignOptions = std::vector<std::pair<std::string, std::string>>;

std::string FormatCampaignOptions(const CampaignOptions& options);
// The journal is read back as outside input: nothing for a text that is not such words (keys of
// a-z and '-', values of printable ASCII without spaces, both short, a bounded number of them).
std::optional<CampaignOptions> ParseCampaignOptions(std::string_view text);
// The value of a key, if given.
std::optional<std::string> CampaignOption(const CampaignOptions& options, std::string_view key);

// The rules as options, and back; nothing for a value the rules cannot hold.
void AddCampaignRules(const CampaignRules& rules, CampaignOptions& out);
std::optional<CampaignRules> CampaignRulesFromOptions(const CampaignOptions& options);
