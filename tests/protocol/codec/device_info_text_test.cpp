#include <gtest/gtest.h>

#include "protocol/codec/device_info_text.h"
#include "tests/protocol/codec/sample_device.h"

namespace {

TEST(DeviceInfoText, FormatsFieldsAsTheListShowsThem) {
    EXPECT_EQ(FormatMac({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}), "00:1A:2B:3C:4D:5E");
    EXPECT_EQ(FormatMac({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), "FF:FF:FF:FF:FF:FF");
    EXPECT_EQ(FormatIp(Address(192, 168, 1, 200)), "192.168.1.200");
    EXPECT_EQ(FormatIp(Address(255, 255, 255, 255)), "255.255.255.255");
    EXPECT_EQ(FormatIp(0), "0.0.0.0");
    EXPECT_EQ(FormatVersion({1, 2, 10}), "1.2.10");
    EXPECT_EQ(FormatVersion({255, 0, 255}), "255.0.255");
}

TEST(DeviceInfoText, TextFieldEndsAtTheFirstZeroAndKeepsBytesAsTheyAre) {
    EXPECT_EQ(TextField(Text("")), "");
    EXPECT_EQ(TextField(Text("ABCDEFGHIJKLMNOP")), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(TextField({'A', 'B', 0, 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "AB");
    EXPECT_EQ(TextField(Text("\xC4\xA3\xBF\xE9")), "\xC4\xA3\xBF\xE9");
}

struct MacCase {
    const char* text;
    std::array<uint8_t, 6> mac;
};

TEST(ParseMac, AcceptsEitherCaseAndEitherSeparator) {
    const MacCase cases[] = {
        {"00:1A:2B:3C:4D:5E", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
        {"00:1a:2b:3c:4d:5e", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
        {"00-1A-2B-3C-4D-5E", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
        {"ff-FF-fF-Ff-00-99", {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x99}},
    };
    for (const MacCase& c : cases) {
        std::array<uint8_t, 6> mac{};
        EXPECT_TRUE(ParseMac(c.text, mac)) << c.text;
        EXPECT_EQ(mac, c.mac) << c.text;
    }
}

TEST(ParseMac, RejectsAnythingElseAndLeavesTheOutputAlone) {
    const char* rejected[] = {
        "",
        "00:1A:2B:3C:4D",
        "00:1A:2B:3C:4D:5E:",
        "00:1A:2B:3C:4D:5E ",
        " 00:1A:2B:3C:4D:5E",
        "00:1A-2B:3C:4D:5E",
        "00.1A.2B.3C.4D.5E",
        "001A2B3C4D5E",
        "0:1A:2B:3C:4D:5E0",
        "00:1G:2B:3C:4D:5E",
        "00::1A:2B:3C:4D:5",
        "+0:1A:2B:3C:4D:5E",
    };
    for (const char* text : rejected) {
        std::array<uint8_t, 6> mac{1, 2, 3, 4, 5, 6};
        EXPECT_FALSE(ParseMac(text, mac)) << '"' << text << '"';
        EXPECT_EQ(mac, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6})) << text;
    }
}

TEST(ParseMac, ReadsOnlyTheGivenView) {
    const std::string_view text("00:1A:2B:3C:4D:5E", 16);
    std::array<uint8_t, 6> mac{};
    EXPECT_FALSE(ParseMac(text, mac));
}

TEST(ParseIp, AcceptsStrictDottedQuads) {
    const std::pair<const char*, uint32_t> cases[] = {
        {"192.168.1.200", Address(192, 168, 1, 200)},
        {"0.0.0.0", 0},
        {"255.255.255.255", Address(255, 255, 255, 255)},
        {"10.0.100.9", Address(10, 0, 100, 9)},
    };
    for (const auto& [text, expected] : cases) {
        uint32_t ip = 1;
        EXPECT_TRUE(ParseIp(text, ip)) << text;
        EXPECT_EQ(ip, expected) << text;
    }
}

TEST(ParseIp, RejectsAnythingElseAndLeavesTheOutputAlone) {
    const char* rejected[] = {
        "",
        "192.168.1",
        "192.168.1.200.",
        "192.168.1.200.1",
        "192.168.1.256",
        "192.168..1",
        ".192.168.1.1",
        "192.168.1.1 ",
        " 192.168.1.1",
        "192.168.1.1\n",
        "192.168.1.a",
        "+1.2.3.4",
        "-1.2.3.4",
        "1.2.3.04",
        "01.2.3.4",
        "1000.2.3.4",
        "0x7F.0.0.1",
        "1,2,3,4",
        "4294967295",
        "1.2.3.4/24",
    };
    for (const char* text : rejected) {
        uint32_t ip = 0xDEADBEEF;
        EXPECT_FALSE(ParseIp(text, ip)) << '"' << text << '"';
        EXPECT_EQ(ip, 0xDEADBEEFu) << text;
    }
}

TEST(ParseIp, ReadsOnlyTheGivenView) {
    const std::string_view text("10.0.0.12", 8);
    uint32_t ip = 0;
    EXPECT_TRUE(ParseIp(text, ip));
    EXPECT_EQ(ip, Address(10, 0, 0, 1));
    EXPECT_FALSE(ParseIp(std::string_view("10.0.0.1", 7), ip));
}

}  // namespace
