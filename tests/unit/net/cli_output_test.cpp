/*
 * Checks the command line tool's JSON, CSV and table output against fixed expectations. A device
 * record holding GBK bytes, a quote, a backslash and a comma goes through RowOf, and the resulting
 * row is handed to the formatters, so one input shows how their escaping rules differ.
 */
#include <gtest/gtest.h>

#include "tests/unit/net/device_socket_fixture.h"
#include "tools/cli/row_output.h"

namespace {

std::vector<DeviceRow> OneRow() {
    DeviceInfo_tag device;
    device.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    device.ip = inet_addr("192.168.1.200");
    device.mask = inet_addr("255.255.255.0");
    device.gateway = inet_addr("192.168.1.1");
    device.ipMode = 2;
    const char name[] = "\xC4\xA3\xBF\xE9\"1\\";  // 模块"1\ in GBK
    // sizeof counts the literal's terminator, so the minus one copies only the visible bytes.
    std::copy(name, name + sizeof name - 1, device.name.begin());
    const char model[] = "VM,100";
    std::copy(model, model + sizeof model - 1, device.model.begin());
    device.version = {1, 2, 10};
    NetworkInfo_tag network;
    network.name = "lan1";
    network.ifIndex = 7;
    return {RowOf(device, &network)};
}

TEST(CliOutput, JsonHasTheStableKeysInOrderWithEscapedUtf8Texts) {
    EXPECT_EQ(FormatJson(OneRow()).toStdString(),
              "[\n  {\"interface\": \"lan1\", \"ifIndex\": 7, \"mac\": \"00:1A:2B:3C:4D:5E\", "
              "\"name\": \"模块\\\"1\\\\\", \"model\": \"VM,100\", \"version\": \"1.2.10\", "
              "\"ip\": \"192.168.1.200\", \"mask\": \"255.255.255.0\", \"gateway\": "
              "\"192.168.1.1\", \"ipMode\": 2}\n]\n");
    EXPECT_EQ(FormatJson({}).toStdString(), "[]\n");
}

TEST(CliOutput, CsvHasTheSameColumnsAndQuotesWhereNeeded) {
    // CSV doubles the quote and leaves the backslash alone, where JSON puts a backslash before
    // both. The model is quoted only because of its comma.
    EXPECT_EQ(FormatCsv(OneRow()).toStdString(),
              "interface,ifIndex,mac,name,model,version,ip,mask,gateway,ipMode\n"
              "lan1,7,00:1A:2B:3C:4D:5E,\"模块\"\"1\\\",\"VM,100\",1.2.10,192.168.1.200,"
              "255.255.255.0,192.168.1.1,2\n");
}

TEST(CliOutput, JsonEscapesControlCharactersFromDevices) {
    std::vector<DeviceRow> rows = OneRow();
    rows[0].name = QStringLiteral("a\nb\x01");
    EXPECT_NE(FormatJson(rows).toStdString().find("\"a\\nb\\u0001\""), std::string::npos);
    // The line break inside the name must not reach the table raw, or the count would be 3.
    EXPECT_EQ(FormatTable(rows).count(u'\n'), 2) << "a header line and one row";
}

}  // namespace
