#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "firmware/codec/firmware_image.h"
#include "tests/firmware/codec/image_with_firmware.h"
#include "tools/testkit/image_builder.h"

namespace {

constexpr uint8_t kUntouched = 0xEE;

struct PieceCase {
    uint32_t offset;
    uint32_t count;
    uint32_t percent;
};

void PrintTo(const PieceCase& c, std::ostream* out) {
    *out << "offset " << c.offset;
}

class FirmwarePieceTest : public testing::TestWithParam<PieceCase> {};

TEST_P(FirmwarePieceTest, CopiesFromTheOffsetOnWithItsPercentage) {
    const std::vector<uint8_t> firmware = testkit::SampleFirmware(1000);
    const FirmwareImage_tag image = ImageWithFirmware(firmware);
    std::array<uint8_t, 513> buffer;
    buffer.fill(kUntouched);
    uint32_t percent = 12345;

    const uint32_t count = CopyFirmwarePiece(&image, buffer.data(), GetParam().offset, percent);

    EXPECT_EQ(count, GetParam().count);
    EXPECT_EQ(percent, GetParam().percent);
    for (uint32_t i = 0; i < count; ++i) {
        ASSERT_EQ(buffer[i], firmware[GetParam().offset + i]) << "byte " << i;
    }
    EXPECT_EQ(buffer[count], kUntouched);
}

INSTANTIATE_TEST_SUITE_P(ThousandBytes, FirmwarePieceTest,
                         testing::Values(PieceCase{0, 512, 0}, PieceCase{512, 488, 51},
                                         PieceCase{999, 1, 99}, PieceCase{1000, 0, 100},
                                         PieceCase{2000, 0, 100}, PieceCase{0xFFFFFFFF, 0, 100}));

TEST(FirmwarePiece, NearTheLargestFirmwareThePercentageStaysBelow100) {
    const std::vector<uint8_t> firmware = testkit::SampleFirmware(1048000);
    const FirmwareImage_tag image = ImageWithFirmware(firmware);
    std::array<uint8_t, 512> buffer;
    uint32_t percent = 0;
    EXPECT_EQ(CopyFirmwarePiece(&image, buffer.data(), 1047999, percent), 1u);
    EXPECT_EQ(percent, 99u);
}

TEST(FirmwarePiece, WithoutImageOrFirmwareGivesNothingAndZero) {
    std::array<uint8_t, 512> buffer;
    uint32_t percent = 7;
    EXPECT_EQ(CopyFirmwarePiece(nullptr, buffer.data(), 0, percent), 0u);
    EXPECT_EQ(percent, 0u);
    const FirmwareImage_tag empty;
    percent = 7;
    EXPECT_EQ(CopyFirmwarePiece(&empty, buffer.data(), 0, percent), 0u);
    EXPECT_EQ(percent, 0u);
}

TEST(FirmwarePiece, EmptyFirmwareIsCompleteAtOffsetZero) {
    const FirmwareImage_tag image = ImageWithFirmware({});
    std::array<uint8_t, 512> buffer;
    uint32_t percent = 0;
    EXPECT_EQ(CopyFirmwarePiece(&image, buffer.data(), 0, percent), 0u);
    EXPECT_EQ(percent, 100u);
}

TEST(HeaderBlock, CopiesTheWholeBlock) {
    const FirmwareImage_tag image = ImageWithFirmware({1, 2});
    std::array<uint8_t, 512> buffer;
    buffer.fill(kUntouched);
    ASSERT_EQ(CopyHeaderBlock(&image, buffer.data()), 128u);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 128),
              testkit::SampleHeaderBlock());
    EXPECT_EQ(buffer[128], kUntouched);
}

TEST(HeaderBlock, WithoutImageOrHeaderGivesNothing) {
    std::array<uint8_t, 512> buffer;
    buffer.fill(kUntouched);
    EXPECT_EQ(CopyHeaderBlock(nullptr, buffer.data()), 0u);
    const FirmwareImage_tag empty;
    EXPECT_EQ(CopyHeaderBlock(&empty, buffer.data()), 0u);
    EXPECT_EQ(buffer[0], kUntouched);
}

// A record filled by hand may refer to more than the buffer holds: it is refused, not copied.
TEST(HeaderBlock, LongerThanTheBufferGivesNothing) {
    FirmwareImage_tag image;
    image.fileData.assign(600, 1);
    image.header = {true, 0, 513};
    std::array<uint8_t, 512> buffer;
    buffer.fill(kUntouched);
    EXPECT_EQ(CopyHeaderBlock(&image, buffer.data()), 0u);
    EXPECT_EQ(buffer[0], kUntouched);
}

}  // namespace
