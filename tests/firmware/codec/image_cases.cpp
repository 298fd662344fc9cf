#include "tests/firmware/codec/image_cases.h"

#include <limits>

#include "tests/firmware/codec/gbk_text.h"
#include "tools/testkit/image_builder.h"

using testkit::ImageBuilder;
using testkit::ImageContents;
using testkit::ValidImage;

namespace {

// The info text of ValidImage(BaseContents()), and the line every bad file ends with.
const std::string kBaseInfo = "软件版本:1.2.3\r\n适用型号:VM100\r\n";
const std::string kError = "文件数据错误\n";

ImageContents BaseContents() {
    return {.firmware = testkit::SampleFirmware(16)};
}

std::vector<uint8_t> Zeros(size_t count) {
    return std::vector<uint8_t>(count, 0);
}

// A valid image of exactly size bytes, its firmware data filling what the other sections leave.
std::vector<uint8_t> ImageOfSize(size_t size) {
    ImageContents contents = BaseContents();
    contents.firmware.clear();
    const size_t withoutFirmware = ValidImage(contents).Size();
    contents.firmware = testkit::SampleFirmware(size - withoutFirmware);
    return ValidImage(contents).Build();
}

// Only the required sections, each left out in turn.
std::vector<uint8_t> WithoutSection(uint8_t left) {
    ImageBuilder builder;
    if (left != testkit::kVersionSection) {
        builder.Version(1, 2, 3);
    }
    if (left != testkit::kHeaderBlockSection) {
        builder.HeaderBlock(testkit::SampleHeaderBlock());
    }
    if (left != testkit::kFirmwareSection) {
        builder.Firmware(testkit::SampleFirmware(16));
    }
    if (left != testkit::kApplicableModelSection) {
        builder.ApplicableModel("VM100");
    }
    return builder.Build();
}

std::vector<uint8_t> WithHeaderBlockOf(size_t size) {
    return ImageBuilder()
        .Version(1, 2, 3)
        .HeaderBlock(Zeros(size))
        .Firmware(testkit::SampleFirmware(16))
        .ApplicableModel("VM100")
        .Build();
}

std::vector<ImageCase> ValidCases() {
    const std::vector<uint8_t> someBytes{1, 2, 3};
    ImageContents everyLine = BaseContents();
    everyLine.description = Utf8ToGbk("网络模块固件");
    everyLine.productModel = "VM-2";
    everyLine.creationTime = 1547629503;  // 2019-01-16 09:05:03 UTC
    ImageContents signedVersion = BaseContents();
    signedVersion.version = {200, 0, 255};
    ImageContents noFirmware = BaseContents();
    noFirmware.firmware.clear();
    ImageContents paddedModel = BaseContents();
    paddedModel.applicableModel = std::string("ABC\0\0\0\0\0", 8);
    const uint8_t shortVersion[] = {1, 2};
    const uint8_t shortTime[] = {0x10, 0x27};  // 10000 s
    auto withTime = [](int64_t seconds) {
        ImageContents contents = BaseContents();
        contents.creationTime = seconds;
        return ValidImage(contents).Build();
    };
    auto withTimeLine = [](const std::string& time) {
        return "软件版本:1.2.3\r\n创建时间:" + time + "\r\n适用型号:VM100\r\n";
    };

    std::vector<ImageCase> cases{
        {"minimal", ValidImage(BaseContents()).Build(), true, kBaseInfo},
        {"every_line", ValidImage(everyLine).Build(), true,
         "网络模块固件\r\n软件版本:1.2.3\r\n产品型号:VM-2\r\n创建时间:2019-1-16 9:5:3\r\n"
         "适用型号:VM100\r\n"},
        {"signed_version_bytes", ValidImage(signedVersion).Build(), true,
         "软件版本:-56.0.-1\r\n适用型号:VM100\r\n"},
        {"empty_firmware", ValidImage(noFirmware).Build(), true, kBaseInfo},
        {"text_ends_at_zero", ValidImage(paddedModel).Build(), true,
         "软件版本:1.2.3\r\n适用型号:ABC\r\n"},
        {"second_version_line", ValidImage(BaseContents()).Version(4, 5, 6).Build(), true,
         kBaseInfo + "软件版本:4.5.6\r\n"},
        {"unknown_type_0_skipped", ValidImage(BaseContents()).Section(0, someBytes).Build(), true,
         kBaseInfo},
        {"unknown_type_8_skipped", ValidImage(BaseContents()).Section(8, someBytes).Build(), true,
         kBaseInfo},
        {"unknown_type_255_skipped", ValidImage(BaseContents()).Section(255, {}).Build(), true,
         kBaseInfo},
        {"exactly_max_size", ImageOfSize(1048576), true, kBaseInfo},
        {"short_version_reads_zero",
         ValidImage(BaseContents()).Section(testkit::kVersionSection, shortVersion).Build(), true,
         kBaseInfo + "软件版本:1.2.0\r\n"},
        {"short_time_reads_zero",
         ValidImage(BaseContents()).Section(testkit::kCreationTimeSection, shortTime).Build(), true,
         kBaseInfo + "创建时间:1970-1-1 2:46:40\r\n"},
        {"time_before_1970", withTime(-1), true, withTimeLine("1969-12-31 23:59:59")},
        {"time_beyond_calendar", withTime(std::numeric_limits<int64_t>::max()), true,
         withTimeLine("9223372036854775807")},
    };
    for (size_t tail = 1; tail <= 5; ++tail) {
        cases.push_back({"tail_of_" + std::to_string(tail),
                         ValidImage(BaseContents()).Raw(Zeros(tail)).Build(), true, kBaseInfo});
    }
    return cases;
}

std::vector<ImageCase> BadCases() {
    const std::vector<uint8_t> someBytes{1, 2, 3};
    std::vector<uint8_t> nineBytes = ImageBuilder().Raw(Zeros(5)).Build();
    std::vector<ImageCase> cases{
        {"empty_file", {}, false, kError},
        {"nine_bytes", nineBytes, false, kError},
        {"one_past_max_size", ImageOfSize(1048577), false, kError},
        {"wrong_magic", ValidImage(BaseContents()).Magic(0x906EAAE5).Build(), false, kError},
        {"third_section_bad_crc",
         ImageBuilder()
             .Description("first")
             .Version(1, 2, 3)
             .BadCrcSection(testkit::kHeaderBlockSection, testkit::SampleHeaderBlock())
             .Firmware(testkit::SampleFirmware(16))
             .ApplicableModel("VM100")
             .Build(),
         false, "first\r\n软件版本:1.2.3\r\n" + kError},
        {"no_version", WithoutSection(testkit::kVersionSection), false,
         "适用型号:VM100\r\n" + kError},
        {"no_header_block", WithoutSection(testkit::kHeaderBlockSection), false,
         kBaseInfo + kError},
        {"no_firmware", WithoutSection(testkit::kFirmwareSection), false, kBaseInfo + kError},
        {"no_applicable_model", WithoutSection(testkit::kApplicableModelSection), false,
         "软件版本:1.2.3\r\n" + kError},
        {"header_block_of_127", WithHeaderBlockOf(127), false, "软件版本:1.2.3\r\n" + kError},
        {"header_block_of_129", WithHeaderBlockOf(129), false, "软件版本:1.2.3\r\n" + kError},
        {"unknown_type_bad_crc", ValidImage(BaseContents()).BadCrcSection(9, someBytes).Build(),
         false, kBaseInfo + kError},
        {"length_one_past_end",
         ValidImage(BaseContents()).Section(1, someBytes, {.length = 4}).Build(), false,
         kBaseInfo + kError},
        {"length_wraps_position",
         ValidImage(BaseContents()).Section(1, someBytes, {.length = 0xFFFFFFF7}).Build(), false,
         kBaseInfo + kError},
        {"length_all_ones",
         ValidImage(BaseContents()).Section(1, someBytes, {.length = 0xFFFFFFFF}).Build(), false,
         kBaseInfo + kError},
    };
    for (size_t tail = 6; tail <= 8; ++tail) {
        cases.push_back({"tail_of_" + std::to_string(tail),
                         ValidImage(BaseContents()).Raw(Zeros(tail)).Build(), false,
                         kBaseInfo + kError});
    }
    return cases;
}

}  // namespace

std::vector<ImageCase> ImageCases() {
    std::vector<ImageCase> cases = ValidCases();
    std::vector<ImageCase> bad = BadCases();
    cases.insert(cases.end(), bad.begin(), bad.end());
    return cases;
}
