#include <gtest/gtest.h>

#include "tools/cli/address_range.h"
#include "tools/cli/campaign_options.h"

namespace {

TEST(CampaignOptions, MaxFailIsACountOrAShare) {
    struct Case {
        const char* text;
        bool valid;
        FailLimit limit;
    };
    const Case cases[] = {
        {"3", true, {3, false}}, {"10%", true, {10, true}}, {"100%", true, {100, true}},
        {"1%", true, {1, true}}, {"0", false, {}},          {"0%", false, {}},
        {"101%", false, {}},     {"-1", false, {}},         {"+2", false, {}},
        {"%", false, {}},        {"5 %", false, {}},        {"", false, {}},
        {"2x", false, {}},
    };
    for (const Case& c : cases) {
        FailLimit limit{77, false};
        EXPECT_EQ(ParseFailLimit(QLatin1String(c.text), limit), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(limit.value, c.limit.value) << c.text;
            EXPECT_EQ(limit.percent, c.limit.percent) << c.text;
        }
    }
}

TEST(CampaignOptions, AllowTakesANetworkOrOneAddress) {
    struct Case {
        const char* text;
        bool valid;
        uint32_t network;
        uint32_t prefix;
    };
    const Case cases[] = {
        {"10.0.0.0/8", true, 0x0000000A, 8}, {"10.1.2.3", true, 0x0302010A, 32},
        {"0.0.0.0/0", true, 0, 0},           {"10.0.0.0/33", false, 0, 0},
        {"10.0.0.0/", false, 0, 0},          {"10.0.0/8", false, 0, 0},
        {"10.0.0.0/+8", false, 0, 0},        {"10.0.0.0/008", false, 0, 0},
        {"host.example", false, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t network = 1;
        uint32_t prefix = 99;
        EXPECT_EQ(ParseAddressRange(QLatin1String(c.text), network, prefix), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(network, c.network) << c.text;
            EXPECT_EQ(prefix, c.prefix) << c.text;
        }
    }
}

}  // namespace
