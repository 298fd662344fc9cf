// Which modules an image may go to: its applicable model against the model a module reports.
#include "firmware/codec/applicable_model.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tools/testkit/image_builder.h"

namespace {

FirmwareImage_tag ImageFor(const testkit::ImageBuilder& builder) {
    FirmwareImage_tag image;
    std::string info;
    EXPECT_TRUE(LoadFirmwareImageFromBytes(builder.Build(), image, info)) << info;
    return image;
}

std::array<uint8_t, 17> Model(std::string_view text) {
    std::array<uint8_t, 17> model{};
    std::copy(text.begin(), text.end(), model.begin());
    return model;
}

struct ModelCase {
    std::string_view applicable;
    std::string_view moduleModel;
    bool fits;
};

void PrintTo(const ModelCase& c, std::ostream* out) {
    *out << testing::PrintToString(std::string(c.applicable)) << " for "
         << testing::PrintToString(std::string(c.moduleModel));
}

class ApplicableModelCase : public testing::TestWithParam<ModelCase> {};

TEST_P(ApplicableModelCase, ComparesTheBytesUpToTheFirstZero) {
    const ModelCase& c = GetParam();
    const FirmwareImage_tag image = ImageFor(
        testkit::ValidImage({.firmware = {1, 2, 3}, .applicableModel = std::string(c.applicable)}));
    EXPECT_EQ(ImageFitsModel(image, Model(c.moduleModel)), c.fits);
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplicableModelCase,
                         testing::Values(ModelCase{"VM100", "VM100", true},
                                         ModelCase{"VM100", "VM200", false},
                                         ModelCase{"VM100", "VM1000", false},
                                         ModelCase{"VM100", "VM10", false},
                                         ModelCase{"VM100", "vm100", false},
                                         // Bytes after a zero are no part of either text.
                                         ModelCase{"VM100", std::string_view("VM100\0XY", 8), true},
                                         ModelCase{std::string_view("VM100\0Z", 7), "VM100", true},
                                         ModelCase{"VM100", "", false}));

TEST(ApplicableModel, ImageThatNamesNoModelFitsEveryModule) {
    for (const std::string_view empty : {std::string_view(""), std::string_view("\0VM100", 6)}) {
        const FirmwareImage_tag image = ImageFor(
            testkit::ValidImage({.firmware = {1, 2, 3}, .applicableModel = std::string(empty)}));
        EXPECT_TRUE(ImageFitsModel(image, Model("VM100")));
        EXPECT_TRUE(ImageFitsModel(image, Model("")));
    }
}

}  // namespace
