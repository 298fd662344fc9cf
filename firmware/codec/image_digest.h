#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "firmware/codec/firmware_image.h"

// An image is pinned by the SHA-256 of its whole file, so the figure matches what sha256sum
// prints for the file the operator was given.
std::string ImageSha256(const FirmwareImage_tag& image);

// The 64 hexadecimal digits of a SHA-256 in lower case; nothing for any other text. Either case
// is taken, since digests are copied from tools that print both.
std::optional<std::string> ParseSha256Hex(std::string_view text);
