#include <gtest/gtest.h>
#include <stdio.h>

#include <QString>
#include <cstdlib>

#include "tests/protocol/device_socket_fixture.h"
#include "tools/cli/display_text.h"
#include "tools/cli/row_output.h"
#include "tools/testkit/crafted_module.h"

namespace {

DeviceRow RowOn(const DeviceInfo_tag& device, const char* interface, uint32_t ifIndex) {
    NetworkInfo_tag network;
    network.name = interface;
    network.ifIndex = ifIndex;
    return RowOf(device, &network);
}

DeviceRow Crafted() {
    return RowOn(testkit::CraftedModule(), "lan1", 7);
}

DeviceRow Plain() {
    DeviceInfo_tag device = SampleDevice(3);  // "Dev_3", "VM-100", fixed address
    return RowOn(device, "lan2", 12);
}

// What the writer puts out for these rows, through a real FILE.
std::string Written(RowFormat format, const std::vector<DeviceRow>& rows) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&buffer, &size);
    {
        CCheckedOutput out(file);
        CRowWriter writer(format, out);
        for (const DeviceRow& row : rows) {
            writer.Add(row);
        }
        writer.End();
        QString reason;
        EXPECT_TRUE(out.Finish(reason)) << reason.toStdString();
    }
    std::fclose(file);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST(CliOutput, TableShowsControlsAsEscapesPadsByDisplayWidthAndNamesTheMode) {
    // 模块中文 takes eight columns, so the version column starts at the same column on both rows.
    EXPECT_EQ(Written(RowFormat::kTable, {Crafted(), Plain()}),
              "interface  ifIndex  mac                name                    model        "
              "version  ip        mask           gateway       ipMode\n"
              "lan1       7        02:C0:FF:EE:00:01  =Hi,\"q\"\\x0a\\x1b[2J\\x7f  模块中文-@x  "
              "1.2.10   10.0.0.5  255.255.255.0  10.0.0.1      2\n"
              "lan2       12       00:1A:2B:3C:00:03  Dev_3                   VM-100       "
              "1.2.10   10.0.0.3  255.255.0.0    10.0.255.254  static\n");
    DeviceRow dhcp = Plain();
    dhcp.ipMode = 0;
    EXPECT_TRUE(Written(RowFormat::kTable, {dhcp}).ends_with("  dhcp\n"));
}

TEST(CliOutput, CsvQuotesEscapesAndKeepsTextsFromBecomingFormulas) {
    EXPECT_EQ(
        Written(RowFormat::kCsv, {Crafted(), Plain()}),
        "interface,ifIndex,mac,name,model,version,ip,mask,gateway,ipMode\r\n"
        "lan1,7,02:C0:FF:EE:00:01,\"'=Hi,\"\"q\"\"\\x0a\\x1b[2J\\x7f\",模块中文-@x,1.2.10,"
        "10.0.0.5,255.255.255.0,10.0.0.1,2\r\n"
        "lan2,12,00:1A:2B:3C:00:03,Dev_3,VM-100,1.2.10,10.0.0.3,255.255.0.0,10.0.255.254,1\r\n");
    for (const char* lead : {"+", "-", "@", "="}) {
        DeviceRow row = Plain();
        row.model = QString::fromLatin1(lead) + QStringLiteral("SUM(A1)");
        EXPECT_NE(Written(RowFormat::kCsv, {row}).find(std::string(",'") + lead + "SUM(A1),"),
                  std::string::npos)
            << lead;
    }
    EXPECT_EQ(Written(RowFormat::kCsv, {}),
              "interface,ifIndex,mac,name,model,version,ip,mask,gateway,ipMode\r\n");
}

TEST(CliOutput, JsonAndJsonLinesHoldTheTextsExactly) {
    const std::string crafted =
        "{\"interface\": \"lan1\", \"ifIndex\": 7, \"mac\": \"02:C0:FF:EE:00:01\", \"name\": "
        "\"=Hi,\\\"q\\\"\\n\\u001b[2J\\u007f\", \"model\": \"模块中文-@x\", \"version\": "
        "\"1.2.10\", \"ip\": \"10.0.0.5\", \"mask\": \"255.255.255.0\", \"gateway\": "
        "\"10.0.0.1\", \"ipMode\": 2}";
    const std::string plain =
        "{\"interface\": \"lan2\", \"ifIndex\": 12, \"mac\": \"00:1A:2B:3C:00:03\", \"name\": "
        "\"Dev_3\", \"model\": \"VM-100\", \"version\": \"1.2.10\", \"ip\": \"10.0.0.3\", "
        "\"mask\": \"255.255.0.0\", \"gateway\": \"10.0.255.254\", \"ipMode\": 1}";
    EXPECT_EQ(Written(RowFormat::kJson, {Crafted(), Plain()}),
              "[\n  " + crafted + ",\n  " + plain + "\n]\n");
    EXPECT_EQ(Written(RowFormat::kJson, {}), "[]\n");
    EXPECT_EQ(Written(RowFormat::kJsonLines, {Crafted(), Plain()}), crafted + "\n" + plain + "\n");
    EXPECT_EQ(Written(RowFormat::kJsonLines, {}), "");
}

TEST(CliOutput, AFailedWriteIsReportedWithTheSystemsReason) {
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    CCheckedOutput out(full);
    CRowWriter writer(RowFormat::kJson, out);
    writer.Add(Plain());
    writer.End();
    QString reason;
    EXPECT_FALSE(out.Finish(reason));
    EXPECT_FALSE(reason.isEmpty());
    std::fclose(full);
}

TEST(DisplayText, EscapesEveryControlCharacterAndTheBackslash) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("\x1b[2J"), QStringLiteral("\\x1b[2J")},
        {QStringLiteral("a\nb\tc\r"), QStringLiteral("a\\x0ab\\x09c\\x0d")},
        {QString(QChar(0x7F)), QStringLiteral("\\x7f")},
        {QString(QChar(0x9B)) + u'1', QStringLiteral("\\x9b1")},  // the one-byte CSI
        {QStringLiteral("a\\x1b"), QStringLiteral("a\\\\x1b")},
        {QString(QChar(0)), QStringLiteral("\\x00")},
        {QStringLiteral("模块 Dev_1"), QStringLiteral("模块 Dev_1")},
    };
    for (const auto& [text, visible] : cases) {
        EXPECT_EQ(VisibleText(text), visible) << visible.toStdString();
    }
}

TEST(DisplayText, WidthCountsWideCharactersTwiceAndMarksNever) {
    const std::pair<QString, int> cases[] = {
        {QStringLiteral("VM-100"), 6},
        {QStringLiteral("模块-M1"), 7},
        {QStringLiteral("ＡＢ"), 4},                // full-width forms
        {QStringLiteral("ｱｲ"), 2},                  // half-width katakana
        {QStringLiteral("한국"), 4},                // Hangul syllables
        {QStringLiteral("e\u0301"), 1},             // e and a combining acute
        {QString::fromUcs4(U"\U0001F600x", 2), 3},  // an emoji beyond the BMP
        {QString::fromUcs4(U"\U00020000", 1), 2},   // a supplementary ideograph
        {QStringLiteral("\uFFFD"), 1},              // what undecodable bytes become
    };
    for (const auto& [text, width] : cases) {
        EXPECT_EQ(DisplayWidth(text), width) << text.toStdString();
    }
}

}  // namespace
