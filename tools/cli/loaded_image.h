#pragma once

#include <string>

#include "firmware/codec/firmware_image.h"

// Loads the image file a command works with. False for a bad file, which leaves the image empty;
// info gets the file's info text as UTF-8 with plain line ends (for a bad file: the lines read so
// far and the error line).
bool LoadImageFile(const std::string& path, FirmwareImage_tag& image, std::string& info);
