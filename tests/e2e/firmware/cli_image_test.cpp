// `vemo-cli image info` on files made to order: no lab needed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "firmware/codec/sha256.h"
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

TEST_F(CliImageInfo, PrintsTheInfoTextAsUtf8AndTheFilesSha256ForAGoodImage) {
    std::string output;
    const std::vector<uint8_t> file = testkit::ValidImage(Contents()).Build();
    EXPECT_EQ(ImageInfo(file, output), 0);
    EXPECT_EQ(output, "测试固件\n软件版本:1.2.3\n产品型号:VM-100\n适用型号:VM100\nSHA-256: " +
                          Sha256Hex(file) + "\n");
}

TEST_F(CliImageInfo, PrintsTheLinesBeforeTheFaultThenTheErrorLineForABadImage) {
    testkit::ImageContents contents = Contents();
    const uint8_t firmware[] = {1, 2, 3};
    auto file = testkit::ValidImage(contents).BadCrcSection(testkit::kFirmwareSection, firmware);
    std::string output;
    EXPECT_EQ(ImageInfo(file.Build(), output), 3);
    EXPECT_EQ(output, "测试固件\n软件版本:1.2.3\n产品型号:VM-100\n适用型号:VM100\n文件数据错误\n");
}

// Standard error of `vemo-cli image info PATH`, with its exit status.
int ImageInfoErrors(const std::string& path, std::string& errors) {
    return RunProgram(
        {"sh", "-c", "exec \"$0\" image info \"$1\" 2>&1 >/dev/null", VEMO_CLI_PATH, path}, &errors,
        10000);
}

TEST_F(CliImageInfo, AFileThatCannotBeUsedIsExitThreeWithTheReason) {
    std::string output;
    const std::string missing = m_folder + "/missing.bin";
    EXPECT_EQ(RunProgram({VEMO_CLI_PATH, "image", "info", missing}, &output, 10000), 3);
    EXPECT_EQ(output, "") << "no info text; the reason goes to standard error";

    const std::string folder = "vemo-cli image: cannot open '" + m_folder + "': Is a directory\n";
    const std::string image = "vemo-cli image: '" + Path() + "' ";
    const uint8_t firmware[] = {1, 2, 3};
    const std::vector<uint8_t> badCrc =
        testkit::ValidImage(Contents()).BadCrcSection(testkit::kFirmwareSection, firmware).Build();
    struct Case {
        std::string path;
        std::optional<std::vector<uint8_t> > bytes;  // written to the path first
        std::string message;
    };
    const Case cases[] = {
        {missing, {}, "vemo-cli image: cannot open '" + missing + "': No such file or directory\n"},
        {m_folder, {}, folder},
        {Path(), std::vector<uint8_t>(3, 0),
         image + "has 3 bytes; a firmware image has 10 to 1048576\n"},
        {Path(), std::vector<uint8_t>(20, 0),
         image + "is not a firmware image: it does not start with the image mark\n"},
        {Path(), badCrc,
         image + "is not a usable firmware image: a section is cut short, fails its CRC, or one it "
                 "needs is missing (the description stops at the fault)\n"},
    };
    for (const Case& c : cases) {
        if (c.bytes) {
            ASSERT_TRUE(testkit::WriteBytesToFile(c.path, *c.bytes));
        }
        std::string errors;
        EXPECT_EQ(ImageInfoErrors(c.path, errors), 3) << c.message;
        EXPECT_EQ(errors, c.message);
    }
}

}  // namespace
