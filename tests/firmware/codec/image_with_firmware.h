#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "firmware/codec/firmware_image.h"
#include "tools/testkit/image_builder.h"

// A loaded valid image whose firmware data is the given bytes.
inline FirmwareImage_tag ImageWithFirmware(const std::vector<uint8_t>& firmware) {
    FirmwareImage_tag image;
    std::string info;
    EXPECT_TRUE(LoadFirmwareImageFromBytes(testkit::ValidImage({.firmware = firmware}).Build(),
                                           image, info));
    return image;
}
