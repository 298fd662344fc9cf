#include "firmware/codec/image_digest.h"

#include <gtest/gtest.h>

#include "firmware/codec/sha256.h"
#include "tools/testkit/image_builder.h"

namespace {

FirmwareImage_tag Loaded(const testkit::ImageBuilder& builder) {
    FirmwareImage_tag image;
    std::string info;
    EXPECT_TRUE(LoadFirmwareImageFromBytes(builder.Build(), image, info));
    return image;
}

testkit::ImageBuilder Image(std::string_view description) {
    const std::vector<uint8_t> header(testkit::kHeaderBlockSize, 0x11);
    const std::vector<uint8_t> firmware(700, 0x22);
    testkit::ImageBuilder builder;
    builder.Description(description).Version(1, 2, 3).HeaderBlock(header).Firmware(firmware);
    builder.ApplicableModel("M1");
    return builder;
}

// The pin covers the whole file: two images with the same firmware but another description are
// two different files to the operator.
TEST(ImageSha256, IsTheDigestOfTheWholeFile) {
    const auto builder = Image("first");
    EXPECT_EQ(ImageSha256(Loaded(builder)), Sha256Hex(builder.Build()));
    EXPECT_NE(ImageSha256(Loaded(Image("second"))), ImageSha256(Loaded(builder)));
}

TEST(ParseSha256Hex, TakesEitherCaseAndRefusesAnythingElse) {
    const std::string lower(64, 'a');
    EXPECT_EQ(ParseSha256Hex(std::string(64, 'A')), lower);
    EXPECT_EQ(ParseSha256Hex("0123456789abcdefABCDEF" + std::string(42, '0')),
              "0123456789abcdefabcdef" + std::string(42, '0'));
    for (const std::string& bad :
         {std::string(63, 'a'), std::string(65, 'a'), std::string(63, 'a') + "g",
          " " + std::string(63, 'a'), std::string()}) {
        EXPECT_EQ(ParseSha256Hex(bad), std::nullopt) << bad;
    }
}

}  // namespace
