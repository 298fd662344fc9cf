#include "firmware/campaign_options_text.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr size_t kMaxWords = 64;
constexpr size_t kMaxKey = 32;
constexpr size_t kMaxValue = 128;
constexpr uint64_t kMaxNumber = 1000000000;

bool KeyChar(char c) {
    return (c >= 'a' && c <= 'z') || c == '-';
}

bool ValueChar(char c) {
    return c > ' ' && c < 0x7f;
}

std::optional<uint64_t> WholeNumber(const std::optional<std::string>& text) {
    if (!text || text->empty() || text->size() > 10) {
        return std::nullopt;
    }
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size() || value > kMaxNumber) {
        return std::nullopt;
    }
    return value;
}

std::string FailLimitText(const FailLimit& limit) {
    return std::to_string(limit.value) + (limit.percent ? "%" : "");
}

// A flag is "1" when set and absent otherwise.
bool Flag(const CampaignOptions& options, std::string_view key, bool& ok) {
    const auto value = CampaignOption(options, key);
    ok = ok && (!value || *value == "1");
    return value.has_value();
}

// A number that may be absent (then `fallback`).
template <typename T>
T Number(const CampaignOptions& options, std::string_view key, T fallback, bool& ok) {
    const auto text = CampaignOption(options, key);
    if (!text) {
        return fallback;
    }
    const auto value = WholeNumber(text);
    ok = ok && value.has_value();
    return value ? static_cast<T>(*value) : fallback;
}

}  // namespace

std::string FormatCampaignOptions(const CampaignOptions& options) {
    std::string text;
    for (const auto& [key, value] : options) {
        text += (text.empty() ? "" : " ") + key + "=" + value;
    }
    return text;
}

std::optional<CampaignOptions> ParseCampaignOptions(std::string_view text) {
    CampaignOptions options;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        const size_t equals = word.find('=');
        if (equals == std::string_view::npos || equals == 0 || equals > kMaxKey ||
            word.size() - equals - 1 > kMaxValue || options.size() == kMaxWords) {
            return std::nullopt;
        }
        const std::string_view key = word.substr(0, equals);
        const std::string_view value = word.substr(equals + 1);
        if (!std::all_of(key.begin(), key.end(), KeyChar) || value.empty() ||
            !std::all_of(value.begin(), value.end(), ValueChar) || CampaignOption(options, key)) {
            return std::nullopt;
        }
        options.emplace_back(key, value);
        if (end + 1 == text.size()) {
            return std::nullopt;  // a space with no word after it
        }
        at = end + 1;
    }
    return options;
}

std::optional<std::string> CampaignOption(const CampaignOptions& options, std::string_view key) {
    for (const auto& [name, value] : options) {
        if (name == key) {
            return value;
        }
    }
    return std::nullopt;
}

void AddCampaignRules(const CampaignRules& rules, CampaignOptions& out) {
    const auto flag = [&out](const char* key, bool set) {
        if (set) {
            out.emplace_back(key, "1");
        }
    };
    const auto number = [&out](const char* key, uint64_t value) {
        if (value > 0) {
            out.emplace_back(key, std::to_string(value));
        }
    };
    flag("reinstall", rules.versions.reinstall);
    flag("allow-downgrade", rules.versions.allowDowngrade);
    number("max-parallel", rules.waves.maxParallel);
    if (rules.waves.failLimited) {
        out.emplace_back("max-fail", FailLimitText(rules.waves.maxFail));
    }
    number("retry", rules.waves.retries);
    flag("serve-unlisted", rules.serveUnlisted);
    number("canary", rules.canary);
    number("hold", static_cast<uint64_t>(rules.holdMs / 1000));
}

std::optional<CampaignRules> CampaignRulesFromOptions(const CampaignOptions& options) {
    bool ok = true;
    CampaignRules rules;
    rules.versions.reinstall = Flag(options, "reinstall", ok);
    rules.versions.allowDowngrade = Flag(options, "allow-downgrade", ok);
    rules.waves.maxParallel = Number<size_t>(options, "max-parallel", 0, ok);
    if (const auto maxFail = CampaignOption(options, "max-fail")) {
        const auto limit = ParseFailLimit(*maxFail);
        ok = ok && limit.has_value();
        rules.waves.failLimited = true;
        rules.waves.maxFail = limit.value_or(FailLimit{});
    }
    rules.waves.retries = Number<uint32_t>(options, "retry", 0, ok);
    rules.serveUnlisted = Flag(options, "serve-unlisted", ok);
    rules.canary = Number<size_t>(options, "canary", 0, ok);
    rules.holdMs = Number<int64_t>(options, "hold", 0, ok) * 1000;
    return ok ? std::optional(rules) : std::nullopt;
}
