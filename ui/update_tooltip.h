#pragma once

#include <QString>

#include "firmware/codec/firmware_image.h"
#include "firmware/who_is_told.h"
#include "protocol/codec/device_info.h"

// The main list's tooltip line for a module of the loaded image's model: whether an update
// would tell it, by its version. Empty without an image, for another model, or for an image
// without a version to compare.
QString UpdateTooltipLine(const DeviceInfo_tag& device, const FirmwareImage_tag* image,
                          const VersionRules& rules);
