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
#ifndef VEMO_CLI_PATH
    GTEST_SKIP() << "vemo-cli is not part of this build";
#else
    std::string output;
    EXPECT_EQ(ImageInfo(testkit::ValidImage(Contents()).Build(), output), 0);
    EXPECT_EQ(output, "测试固件\n软件版本:1.2.3\n产品型号:VM-100\n适用型号:VM100\n");
#endif
}

TEST_F(CliImageInfo, PrintsTheLinesBeforeTheFaultThenTheErrorLineForABadImage) {
#ifndef VEMO_CLI_PATH
    GTEST_SKIP() << "vemo-cli is not part of this build";
#else
    testkit::ImageContents contents = Contents();
    const uint8_t firmware[] = {1, 2, 3};
    auto file = testkit::ValidImage(contents).BadCrcSection(testkit::kFirmwareSection, firmware);
    std::string output;
    EXPECT_EQ(ImageInfo(file.Build(), output), 3);
    EXPECT_EQ(output, "测试固件\n软件版本:1.2.3\n产品型号:VM-100\n适用型号:VM100\n文件数据错误\n");
#endif
}

// Standard error of `vemo-cli image info PATH`, with its exit status.
int ImageInfoErrors(const std::string& path, std::string& errors) {
    return RunProgram(
        {"sh", "-c", "exec \"$0\" image info \"$1\" 2>&1 >/dev/null", VEMO_CLI_PATH, path}, &errors,
        10000);
}

TEST_F(CliImageInfo, AFileThatCannotBeUsedIsExitThreeWithTheReason) {
#ifndef VEMO_CLI_PATH
    GTEST_SKIP() << "vemo-cli is not part of this build";
#else
    std::string output;
    const std::string missing = m_folder + "/missing.bin";
    EXPECT_EQ(RunProgram({VEMO_CLI_PATH, "image", "info", missing}, &output, 10000), 3);
    EXPECT_EQ(output, "") << "no info text; the reason goes to standard error";

    ASSERT_TRUE(testkit::WriteBytesToFile(Path(), std::vector<uint8_t>(3, 0)));
    const std::pair<std::string, std::string> cases[] = {
        {missing, "vemo-cli image: cannot open '" + missing + "': No such file or directory\n"},
        {m_folder, "vemo-cli image: cannot open '" + m_folder + "': Is a directory\n"},
        {Path(),
         "vemo-cli image: '" + Path() + "' has 3 bytes; a firmware image has 10 to 1048576\n"},
    };
    for (const auto& [path, message] : cases) {
        std::string errors;
        EXPECT_EQ(ImageInfoErrors(path, errors), 3) << path;
        EXPECT_EQ(errors, message);
    }
#endif
}

}  // namespace
