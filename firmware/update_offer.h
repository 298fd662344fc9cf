#pragma once

#include <cstdint>
#include <optional>
#include <span>

// What the update commands tell the devices: where the running firmware service listens, and
// for update-all the loaded image's version and applicable model as the image holds them.
struct UpdateOffer_tag {
    uint16_t servicePort = 0;
    std::span<const uint8_t> version;
    std::span<const uint8_t> applicableModel;
};

// The running service's port; none while it is stopped.
std::optional<uint16_t> RunningServicePort();
// The port with the loaded image's fields; none unless the service runs and an image is loaded.
std::optional<UpdateOffer_tag> RunningImageOffer();
// The same for a service that listens on servicePort; none unless an image is loaded.
std::optional<UpdateOffer_tag> ImageOfferOn(uint16_t servicePort);
