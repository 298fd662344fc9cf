#include "protocol/plant/plant_file.h"

#include <gtest/gtest.h>

#include "protocol/codec/device_info_text.h"

namespace {

uint32_t Ip(const char* text) {
    uint32_t ip = 0;
    EXPECT_TRUE(ParseIp(text, ip)) << text;
    return ip;
}

struct ShapeCase {
    const char* name;
    std::string bytes;
};

// The same two modules in every shape the two front ends write and spreadsheets save.
TEST(PlantFile, ReadsTheListsOfBothFrontEndsInEverySavedShape) {
    const ShapeCase cases[] = {
        {"vemo-cli scan --csv",
         "interface,ifIndex,mac,name,model,version,ip,mask,gateway,ipMode\r\n"
         "lan1,7,02:00:01:00:00:01,Press_1,VM-100,1.2.10,10.0.0.5,255.255.255.0,10.0.0.1,1\r\n"
         "lan2,9,02:00:01:00:00:02,'=Dev,VM-100,1.2.10,10.0.0.6,255.255.255.0,10.0.0.1,0\r\n"},
        {"the window's export, reordered by a spreadsheet with ';' and no mark",
         "#;接口;DHCP;模块名;模块MAC;型号;IP地址;子网掩码;默认网关;note\n"
         "1;lan1;静态设置;Press_1;02:00:01:00:00:01;VM-100;10.0.0.5;255.255.255.0;10.0.0.1;x\n"
         "2;lan2;自动获取;'=Dev;02-00-01-00-00-02;VM-100;10.0.0.6;255.255.255.0;10.0.0.1\n"},
        {"the window's export with its mark and CRLF, headers in English any case",
         "\xEF\xBB\xBFMAC,Interface,Name,IP,Mask,Gateway,IPMODE\r\n"
         "02:00:01:00:00:01,lan1,Press_1,10.0.0.5,255.255.255.0,10.0.0.1,Static\r\n"
         "\"02:00:01:00:00:02\",lan2,\"'=Dev\", 10.0.0.6 ,255.255.255.0,10.0.0.1,DHCP\r\n"},
    };
    for (const ShapeCase& c : cases) {
        const PlantFile file = ReadPlantFile(c.bytes);
        ASSERT_FALSE(file.fault) << c.name << ": " << PlantFileFaultText(*file.fault);
        ASSERT_EQ(file.rows.size(), 2u) << c.name;
        const PlantRow& fixed = file.rows[0];
        EXPECT_EQ(fixed.line, 2) << c.name;
        EXPECT_EQ(FormatMac(fixed.mac), "02:00:01:00:00:01") << c.name;
        EXPECT_EQ(fixed.interface, "lan1") << c.name;
        EXPECT_EQ(fixed.ipMode, 1) << c.name;
        EXPECT_EQ(fixed.ip, Ip("10.0.0.5")) << c.name;
        EXPECT_EQ(fixed.mask, Ip("255.255.255.0")) << c.name;
        EXPECT_EQ(fixed.gateway, Ip("10.0.0.1")) << c.name;
        EXPECT_EQ(fixed.name, "Press_1") << c.name;
        const PlantRow& dhcp = file.rows[1];
        EXPECT_EQ(dhcp.ipMode, 0) << c.name;
        EXPECT_EQ(dhcp.ip, Ip("10.0.0.6")) << c.name;
        EXPECT_EQ(dhcp.name, "=Dev") << c.name << ": the formula guard removed";
    }
}

TEST(PlantFile, ModesByNumberAndAbsentOptionalColumns) {
    const PlantFile file = ReadPlantFile(
        "mac,ip,mask,gateway,ipMode\n"
        "02:00:01:00:00:01,10.0.0.5,255.255.255.0,,2\n"
        "02:00:01:00:00:02,,,,0\n");
    ASSERT_FALSE(file.fault) << PlantFileFaultText(*file.fault);
    ASSERT_EQ(file.rows.size(), 2u);
    EXPECT_EQ(file.rows[0].ipMode, 2);
    EXPECT_EQ(file.rows[0].gateway, 0u) << "an empty gateway is none";
    EXPECT_FALSE(file.rows[0].name) << "no name column: names left alone";
    EXPECT_EQ(file.rows[0].interface, "");
    EXPECT_EQ(file.rows[1].ip, 0u) << "a DHCP line needs no address";
}

struct FaultCase {
    const char* name;
    std::string bytes;
    int line;
    int column;
    const char* text;
};

TEST(PlantFile, EveryFaultNamesItsLineAndColumn) {
    const std::string header = "mac,name,ip,mask,gateway,ipMode\n";
    const std::string good = "02:00:01:00:00:01,A,10.0.0.5,255.255.255.0,10.0.0.1,static\n";
    const FaultCase cases[] = {
        {"empty", "", 1, 1, "the file is empty; its first line must name the columns"},
        {"only a mark and blank lines", "\xEF\xBB\xBF\r\n\r\n", 1, 1,
         "the file is empty; its first line must name the columns"},
        {"no ip column", "mac,name,mask,gateway,ipMode\n", 1, 6, "no column ip in the header line"},
        {"two mac columns", "mac,模块MAC,ip,mask,gateway,ipMode\n", 1, 2,
         "a second column mac ('模块MAC')"},
        {"bad mac", header + good + "02:00:01:00:00,A,10.0.0.6,255.255.255.0,10.0.0.1,1\n", 3, 1,
         "mac '02:00:01:00:00' is not a MAC address like 00:1A:2B:3C:4D:5E"},
        {"bad mode", header + "02:00:01:00:00:01,A,10.0.0.5,255.255.255.0,10.0.0.1,fixed\n", 2, 6,
         "ipMode 'fixed' is not dhcp, static, 自动获取, 静态设置 or a number from 0 to 255"},
        {"mode too big", header + "02:00:01:00:00:01,A,10.0.0.5,255.255.255.0,10.0.0.1,256\n", 2, 6,
         "ipMode '256' is not dhcp, static, 自动获取, 静态设置 or a number from 0 to 255"},
        {"bad address", header + "02:00:01:00:00:01,A,10.0.0.256,255.255.255.0,10.0.0.1,1\n", 2, 3,
         "ip '10.0.0.256' is not a dotted IPv4 address"},
        {"bad gateway on DHCP", header + "02:00:01:00:00:01,A,,,gw,dhcp\n", 2, 5,
         "gateway 'gw' is not a dotted IPv4 address"},
        {"fixed without mask", header + "02:00:01:00:00:01,A,10.0.0.5,,,1\n", 2, 4,
         "a fixed address needs its mask"},
        {"cut line", header + "02:00:01:00:00:01,A,10.0.0.5\n", 2, 6,
         "ipMode '' is not dhcp, static, 自动获取, 静态设置 or a number from 0 to 255"},
        {"CSV fault after good lines", header + good + good + "\"02:00:01:00:00:01,A\n", 4, 1,
         "a quoted cell is not closed"},
        {"not UTF-8", header + "02:00:01:00:00:01,\xB0\xA1,10.0.0.5,255.255.255.0,,1\n", 2, 2,
         "the cell is not UTF-8 text"},
    };
    for (const FaultCase& c : cases) {
        const PlantFile file = ReadPlantFile(c.bytes);
        ASSERT_TRUE(file.fault) << c.name;
        EXPECT_EQ(file.fault->line, c.line) << c.name;
        EXPECT_EQ(file.fault->column, c.column) << c.name;
        EXPECT_EQ(PlantFileFaultText(*file.fault), c.text) << c.name;
        EXPECT_FALSE(PlantFileFaultTextChinese(*file.fault).empty()) << c.name;
        EXPECT_TRUE(file.rows.empty()) << c.name << ": nothing may be planned from a bad file";
    }
}

std::string Lines(size_t count, const std::string& line) {
    std::string text;
    text.reserve(count * line.size());
    for (size_t i = 0; i < count; ++i) {
        text += line;
    }
    return text;
}

// What no plant has is refused at the line and cell where it starts; a file at each limit reads.
TEST(PlantFile, RefusesWhatNoPlantHasAndReadsWhatIsAtTheLimits) {
    const std::string header = "mac,ip,mask,gateway,ipMode\n";
    const std::string dhcp = "02:00:01:00:00:01,,,,dhcp";
    const std::string extra(kPlantFileExtraCells, ',');
    const std::string wideHeader = Lines(kPlantFileMaxColumns - 5, "x,") + header;
    const std::string longNote(kPlantFileMaxCellBytes, 'n');
    struct LimitCase {
        const char* name;
        std::string bytes;
        int line;
        int column;
        std::string text;  // empty: the file is read
    };
    const LimitCase cases[] = {
        {"the most rows", header + Lines(kPlantFileMaxRows, dhcp + "\n"), 0, 0, ""},
        {"a row too many", header + Lines(kPlantFileMaxRows + 1, dhcp + "\n"),
         static_cast<int>(kPlantFileMaxRows) + 2, 1,
         "more than 100000 module lines, the most a plant file holds"},
        {"the widest header", wideHeader + Lines(251, ",") + dhcp + "\n", 0, 0, ""},
        {"a header too wide", "x," + wideHeader, 1, 257, "the line has more than 256 cells"},
        {"the cells beyond the header", header + dhcp + extra + "\n", 0, 0, ""},
        {"a cell too many", header + dhcp + extra + ",\n", 2, 22,
         "the line has more than 21 cells"},
        {"a line of 10 MB of commas", header + std::string(10 << 20, ','), 2, 22,
         "the line has more than 21 cells"},
        {"the longest cell", "note," + header + longNote + "," + dhcp + "\n", 0, 0, ""},
        {"a cell too long", "note," + header + "x," + dhcp + "\n" + longNote + "n," + dhcp + "\n",
         3, 1, "a cell longer than 1024 bytes, more than any field holds"},
        {"a 10 MB quoted cell", header + "\"" + std::string(10 << 20, 'm') + "\"\n", 2, 1,
         "a cell longer than 1024 bytes, more than any field holds"},
    };
    for (const LimitCase& c : cases) {
        const PlantFile file = ReadPlantFile(c.bytes);
        if (c.text.empty()) {
            EXPECT_FALSE(file.fault) << c.name << ": " << PlantFileFaultText(*file.fault);
            continue;
        }
        ASSERT_TRUE(file.fault) << c.name;
        EXPECT_EQ(file.fault->line, c.line) << c.name;
        EXPECT_EQ(file.fault->column, c.column) << c.name;
        EXPECT_EQ(PlantFileFaultText(*file.fault), c.text) << c.name;
        EXPECT_FALSE(PlantFileFaultTextChinese(*file.fault).empty()) << c.name;
        EXPECT_TRUE(file.rows.empty()) << c.name;
    }
}

TEST(PlantFile, AMessageQuotesAtMost64CharactersOfACell) {
    const std::string header = "mac,ip,mask,gateway,ipMode\n";
    struct QuoteCase {
        std::string cell;
        std::string quoted;
    };
    std::string chinese64;
    for (int i = 0; i < 64; ++i) {
        chinese64 += "模";
    }
    const QuoteCase cases[] = {
        {std::string(64, 'x'), std::string(64, 'x')},
        {std::string(1000, 'x'), std::string(64, 'x') + "..."},
        {chinese64 + "块", chinese64 + "..."},
    };
    for (const QuoteCase& c : cases) {
        const PlantFile file = ReadPlantFile(header + c.cell + ",,,,dhcp\n");
        ASSERT_TRUE(file.fault);
        EXPECT_EQ(PlantFileFaultText(*file.fault),
                  "mac '" + c.quoted + "' is not a MAC address like 00:1A:2B:3C:4D:5E");
    }
}

}  // namespace
