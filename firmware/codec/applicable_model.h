#pragma once

#include <cstdint>
#include <span>

#include "firmware/codec/firmware_image.h"

// Whether the image may go to a module that reports this model text. An image that names no
// applicable model fits every module; otherwise the two texts must be the same bytes, each read
// up to its first zero byte.
bool ImageFitsModel(const FirmwareImage_tag& image, std::span<const uint8_t> moduleModel);
