// `vemo-cli image info` on files made to order: no lab needed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "tools/lab/child_process.h"
#include "tools/testkit/image_builder.h"

namespace {

class CliImageInfo : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/vemo-image-info-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
    }
    void TearDown() override {
        unlink(Path().c_str());
        rmdir(m_folder.c_str());
    }
    std::string Path() const { return m_folder + "/image.bin"; }

    int ImageInfo(const std::vector<uint8_t>& file, std::string& output) {
        EXPECT_TRUE(testkit::WriteBytesToFile(Path(), file));
        return RunProgram({VEMO_CLI_PATH, "image", "info", Path()}, &output, 10000);
    }

    std::string m_folder;
};

testkit::ImageContents Contents() {
    testkit::ImageContents contents;
    contents.firmware = testkit::SampleFirmware(1000);
    contents.description = "\xB2\xE2\xCA\xD4\xB9\xCC\xBC\xFE";  // "测试固件" in code page 936
    contents.productModel = "VM-100";
    return contents;
}

TEST_F(CliImageInfo, PrintsTheInfoTextAsUtf8ForAGoodImage) {
    std::string output;
    EXPECT_EQ(ImageInfo(testkit::ValidImage(Contents()).Build(), output), 0);
    EXPECT_EQ(output, "测试固件\n软件版本:1.2.3\n产品型号:VM-100\n适用型号:VM100\n");
}

TEST_F(CliImageInfo, PrintsTheLinesBeforeTheFaultThenTheErrorLineForABadImage) {
    testkit::ImageContents contents = Contents();
    const uint8_t firmware[] = {1, 2, 3};
    auto file = testkit::ValidImage(contents).BadCrcSection(testkit::kFirmwareSection, firmware);
    std::string output;
    EXPECT_EQ(ImageInfo(file.Build(), output), 1);
    EXPECT_EQ(output, "测试固件\n软件版本:1.2.3\n产品型号:VM-100\n适用型号:VM100\n文件数据错误\n");
}

TEST_F(CliImageInfo, FailsForAFileThatCannotBeOpened) {
    std::string output;
    EXPECT_EQ(
        RunProgram({VEMO_CLI_PATH, "image", "info", m_folder + "/missing.bin"}, &output, 10000), 1);
    EXPECT_EQ(output, "") << "no info text; the reason goes to standard error";
}

}  // namespace
