#pragma once

#include <cstdint>
#include <span>

#include "firmware/codec/firmware_image.h"

// What the update commands tell the devices: where the firmware service listens, and for
// update-all the image's version and applicable model as the image holds them.
struct UpdateOffer_tag {
    uint16_t servicePort = 0;
    std::span<const uint8_t> version;
    std::span<const uint8_t> applicableModel;
};

// The offer of a service on servicePort serving the image; it points into the image.
UpdateOffer_tag ImageOffer(const FirmwareImage_tag& image, uint16_t servicePort);
