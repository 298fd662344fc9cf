#include <gtest/gtest.h>

#include "tools/cli/address_range.h"

namespace {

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
