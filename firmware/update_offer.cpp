#include "firmware/update_offer.h"

#include "firmware/codec/firmware_image.h"
#include "firmware/update_service.h"
#include "state/shared_pointers.h"

std::optional<uint16_t> RunningServicePort() {
    if (g_pUpdateService == nullptr) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(g_pUpdateService->boundPort);
}

std::optional<UpdateOffer_tag> RunningImageOffer() {
    const std::optional<uint16_t> port = RunningServicePort();
    return port ? ImageOfferOn(*port) : std::nullopt;
}

std::optional<UpdateOffer_tag> ImageOfferOn(uint16_t servicePort) {
    if (g_pFirmwareImage == nullptr) {
        return std::nullopt;
    }
    const FirmwareImage_tag& image = *g_pFirmwareImage;
    return UpdateOffer_tag{servicePort, image.Payload(image.version),
                           image.Payload(image.applicableModel)};
}
