// A plant file given a replacement's MAC keeps every other byte; the model column is read.
#include "protocol/plant/plant_rewrite.h"

#include <gtest/gtest.h>

#include "protocol/plant/plant_file.h"

namespace {

std::array<uint8_t, 6> Mac(uint8_t last) {
    return {0x02, 0x00, 0x31, 0x00, 0x00, last};
}

TEST(PlantRewrite, OnlyTheReplacedMacsChange) {
    const std::string file =
        "\xEF\xBB\xBFmac;name;ip;mask;gateway;ipMode;model;note\r\n"
        "02:00:31:00:00:01;A;10.0.0.11;255.255.255.0;10.0.0.1;static;VM100;\"first, "
        "\"\"kept\"\"\"\r\n"
        "02-00-31-00-00-02;B;10.0.0.12;255.255.255.0;10.0.0.1;static;VM100;\"two\r\nlines\"\r\n"
        "02:00:31:00:00:03;C;10.0.0.13;255.255.255.0;10.0.0.1;static;VM100;02:00:31:00:00:01\r\n";
    size_t notFound = 9;
    const std::string rewritten =
        PlantFileWithMacs(file, {{5, Mac(3), Mac(0x23)}, {3, Mac(2), Mac(0x22)}}, notFound);
    std::string expected = file;
    expected.replace(expected.find("02-00-31-00-00-02"), 17, "02:00:31:00:00:22");
    expected.replace(expected.find("02:00:31:00:00:03"), 17, "02:00:31:00:00:23");
    EXPECT_EQ(rewritten, expected);
    EXPECT_EQ(notFound, 0u);

    const PlantFile read = ReadPlantFile(rewritten);
    ASSERT_FALSE(read.fault);
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_EQ(read.rows[1].mac, Mac(0x22));
    EXPECT_EQ(read.rows[2].mac, Mac(0x23));
    EXPECT_EQ(read.rows[0].model, "VM100");

    // A MAC not in its record (the file changed) is not looked for elsewhere.
    EXPECT_EQ(PlantFileWithMacs(file, {{2, Mac(3), Mac(0x23)}}, notFound), file);
    EXPECT_EQ(notFound, 1u);
    const std::string crOnly = "mac,ip\r02:00:31:00:00:01,1\r02:00:31:00:00:02,2\r";
    EXPECT_EQ(PlantFileWithMacs(crOnly, {{3, Mac(2), Mac(0x22)}}, notFound),
              "mac,ip\r02:00:31:00:00:01,1\r02:00:31:00:00:22,2\r");
    EXPECT_EQ(notFound, 0u);
    EXPECT_EQ(PlantFileWithMacs(crOnly, {{4, Mac(2), Mac(0x22)}}, notFound), crOnly);
    EXPECT_EQ(notFound, 1u);
    EXPECT_EQ(PlantFileWithMacs("", {{7, Mac(3), Mac(0x23)}}, notFound), "");
    EXPECT_EQ(notFound, 1u);
}

TEST(PlantRewrite, AFileWithoutAModelColumnPlansNoModel) {
    const PlantFile read =
        ReadPlantFile("mac,ip,mask,gateway,ipMode\n02:00:31:00:00:01,10.0.0.11,255.0.0.0,,1\n");
    ASSERT_FALSE(read.fault);
    EXPECT_EQ(read.rows.at(0).model, "");
}

}  // namespace
