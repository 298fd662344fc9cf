#include "firmware/update_offer.h"

UpdateOffer_tag ImageOffer(const FirmwareImage_tag& image, uint16_t servicePort) {
    return {servicePort, image.Payload(image.version), image.Payload(image.applicableModel)};
}
