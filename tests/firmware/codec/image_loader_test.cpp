#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "firmware/codec/firmware_image.h"
#include "firmware/codec/image_info_text.h"
#include "tests/firmware/codec/gbk_text.h"
#include "tests/firmware/codec/image_cases.h"
#include "tools/testkit/image_builder.h"

namespace {

// The creation-time line is local time; every expectation is written for UTC.
class UtcTest : public testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        _putenv_s("TZ", "UTC");
        _tzset();
#else
        setenv("TZ", "UTC", 1);
        tzset();
#endif
    }
};

class ImageLoadTest : public testing::WithParamInterface<ImageCase>, public UtcTest {
protected:
    std::string TempPath() const {
        return testing::TempDir() + "fwcodec_" + GetParam().name + ".bin";
    }
};

// A loaded record, so that every load is seen to replace what was there.
FirmwareImage_tag LoadedImage() {
    FirmwareImage_tag image;
    std::string info;
    EXPECT_TRUE(LoadFirmwareImageFromBytes(
        testkit::ValidImage({.firmware = testkit::SampleFirmware(40)}).Build(), image, info));
    return image;
}

void ExpectEmptyRecord(const FirmwareImage_tag& image) {
    EXPECT_EQ(image.fileData.capacity(), 0u);
    EXPECT_FALSE(image.header.present);
    EXPECT_FALSE(image.firmware.present);
    EXPECT_FALSE(image.applicableModel.present);
    EXPECT_FALSE(image.version.present);
}

void ExpectOutcome(const ImageCase& expected, bool loaded, const FirmwareImage_tag& image,
                   const std::string& info) {
    EXPECT_EQ(loaded, expected.valid);
    EXPECT_EQ(GbkToUtf8(info), expected.infoUtf8);
    if (loaded) {
        EXPECT_EQ(image.fileData, expected.bytes);
    } else {
        ExpectEmptyRecord(image);
    }
}

TEST_P(ImageLoadTest, FromBytes) {
    FirmwareImage_tag image = LoadedImage();
    std::string info = "stale";
    const bool loaded = LoadFirmwareImageFromBytes(GetParam().bytes, image, info);
    ExpectOutcome(GetParam(), loaded, image, info);
}

TEST_P(ImageLoadTest, FromFile) {
    ASSERT_TRUE(testkit::WriteBytesToFile(TempPath(), GetParam().bytes));
    FirmwareImage_tag image = LoadedImage();
    std::string info = "stale";
    const bool loaded = LoadFirmwareImage(TempPath(), image, info);
    ExpectOutcome(GetParam(), loaded, image, info);
    std::remove(TempPath().c_str());
}

INSTANTIATE_TEST_SUITE_P(Files, ImageLoadTest, testing::ValuesIn(ImageCases()),
                         [](const testing::TestParamInfo<ImageCase>& info) {
                             return info.param.name;
                         });

TEST(ImageInfoText, LabelsAndErrorLineAreCodePage936) {
    EXPECT_EQ(image_info::kVersionLabel, Utf8ToGbk("软件版本:"));
    EXPECT_EQ(image_info::kProductModelLabel, Utf8ToGbk("产品型号:"));
    EXPECT_EQ(image_info::kCreationTimeLabel, Utf8ToGbk("创建时间:"));
    EXPECT_EQ(image_info::kApplicableModelLabel, Utf8ToGbk("适用型号:"));
    EXPECT_EQ(image_info::kFileErrorLine, Utf8ToGbk("文件数据错误\n"));
    EXPECT_EQ(image_info::kFileErrorLine.size(), 13u);
}

TEST_F(UtcTest, GbkTextsPassThroughUnconverted) {
    const std::string gbkModel = Utf8ToGbk("型号甲");
    FirmwareImage_tag image;
    std::string info;
    ASSERT_TRUE(LoadFirmwareImageFromBytes(
        testkit::ValidImage({.firmware = {1}, .applicableModel = gbkModel}).Build(), image, info));
    EXPECT_NE(info.find(gbkModel), std::string::npos);
}

std::string PayloadText(const FirmwareImage_tag& image, const ImageSectionRef& section) {
    const auto payload = image.Payload(section);
    return {payload.begin(), payload.end()};
}

TEST(ImageReferences, PointIntoTheFileAtTheLastOccurrence) {
    const std::vector<uint8_t> firmware = testkit::SampleFirmware(300);
    const std::vector<uint8_t> bytes =
        testkit::ValidImage({.firmware = firmware, .version = {9, 9, 9}, .applicableModel = "old"})
            .Version(4, 5, 6)
            .ApplicableModel("new")
            .Build();
    FirmwareImage_tag image;
    std::string info;
    ASSERT_TRUE(LoadFirmwareImageFromBytes(bytes, image, info));

    const auto header = image.Payload(image.header);
    EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.end()), testkit::SampleHeaderBlock());
    const auto data = image.Payload(image.firmware);
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), firmware);
    EXPECT_EQ(PayloadText(image, image.version), "\x04\x05\x06");
    EXPECT_EQ(PayloadText(image, image.applicableModel), "new");
    for (const ImageSectionRef* section :
         {&image.header, &image.firmware, &image.applicableModel, &image.version}) {
        const auto payload = image.Payload(*section);
        EXPECT_GE(payload.data(), image.fileData.data());
        EXPECT_LE(payload.data() + payload.size(), image.fileData.data() + image.fileData.size());
    }
}

TEST(ImageReferences, AbsentOrOutOfRangeSectionHasNoPayload) {
    const FirmwareImage_tag image = LoadedImage();
    EXPECT_TRUE(image.Payload(ImageSectionRef{}).empty());
    const auto size = static_cast<uint32_t>(image.fileData.size());
    EXPECT_TRUE(image.Payload({true, size - 2, 3}).empty());
    EXPECT_TRUE(image.Payload({true, size + 1, 0}).empty());
}

TEST(ImageFile, PathThatCannotBeOpenedLeavesInfoEmpty) {
    for (const std::string& path : {testing::TempDir() + "no/such/image.bin", testing::TempDir()}) {
        SCOPED_TRACE(path);
        FirmwareImage_tag image = LoadedImage();
        std::string info = "stale";
        EXPECT_FALSE(LoadFirmwareImage(path, image, info));
        EXPECT_EQ(info, "");
        ExpectEmptyRecord(image);
    }
}

}  // namespace
