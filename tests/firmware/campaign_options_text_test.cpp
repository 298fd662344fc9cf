// A campaign's options as its journal keeps them, and read back.
#include "firmware/campaign_options_text.h"

#include <gtest/gtest.h>

namespace {

TEST(CampaignOptionsText, RulesGoAndComeBackWithTheFrontEndsOwnKeys) {
    CampaignRules rules;
    rules.versions = {.reinstall = true, .allowDowngrade = false};
    rules.waves = {.maxParallel = 64, .failLimited = true, .maxFail = {10, true}, .retries = 2};
    rules.serveUnlisted = true;
    rules.canary = 5;
    rules.holdMs = 30000;
    CampaignOptions options;
    AddCampaignRules(rules, options);
    options.emplace_back("interface", "lan1");
    const std::string text = FormatCampaignOptions(options);
    EXPECT_EQ(text,
              "reinstall=1 max-parallel=64 max-fail=10% retry=2 serve-unlisted=1 canary=5 hold=30 "
              "interface=lan1");
    const auto parsed = ParseCampaignOptions(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(CampaignOption(*parsed, "interface"), "lan1");
    const auto back = CampaignRulesFromOptions(*parsed);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->versions.reinstall);
    EXPECT_FALSE(back->versions.allowDowngrade);
    EXPECT_EQ(back->waves.maxParallel, 64u);
    EXPECT_TRUE(back->waves.failLimited);
    EXPECT_EQ(back->waves.maxFail.value, 10u);
    EXPECT_TRUE(back->waves.maxFail.percent);
    EXPECT_EQ(back->waves.retries, 2u);
    EXPECT_TRUE(back->serveUnlisted);
    EXPECT_EQ(back->canary, 5u);
    EXPECT_EQ(back->holdMs, 30000);
    EXPECT_TRUE(CampaignRulesFromOptions({}).has_value()) << "no options: the plain rules";
}

// What the journal holds is read back as outside input.
TEST(CampaignOptionsText, AnythingButSuchWordsIsRefused) {
    const char* texts[] = {"max-parallel",     "=5",
                           "max-parallel=",    "Max-parallel=5",
                           "retry=1 retry=2",  "retry=1  canary=2",
                           "interface=a\x01b", " retry=1",
                           "retry=1 "};
    for (const char* text : texts) {
        EXPECT_FALSE(ParseCampaignOptions(text)) << text;
    }
    EXPECT_FALSE(ParseCampaignOptions("k=" + std::string(129, 'v')));
    std::string many;
    for (int i = 0; i < 65; ++i) {
        many += (i ? " k" : "k") + std::string(i / 26 + 1, static_cast<char>('a' + i % 26)) + "=1";
    }
    EXPECT_FALSE(ParseCampaignOptions(many));
    const char* values[] = {"max-parallel=x", "max-fail=0",       "max-fail=101%",
                            "reinstall=yes",  "hold=99999999999", "retry=-1"};
    for (const char* text : values) {
        const auto words = ParseCampaignOptions(text);
        ASSERT_TRUE(words) << text;
        EXPECT_FALSE(CampaignRulesFromOptions(*words)) << text;
    }
}

}  // namespace
