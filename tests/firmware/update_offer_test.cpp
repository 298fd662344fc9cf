#include "firmware/update_offer.h"

#include <gtest/gtest.h>

#include "tests/firmware/service_fixture.h"

namespace {

// What the commands carry: the port they are given and the image's own version and model bytes.
TEST(UpdateOffer, CarriesThePortAndTheImagesFields) {
    const LoadedImage loaded(100, {1, 2, 3}, {'A'});
    const UpdateOffer_tag offer = ImageOffer(loaded.image, 40123);
    EXPECT_EQ(offer.servicePort, 40123);
    EXPECT_EQ(std::vector<uint8_t>(offer.version.begin(), offer.version.end()),
              (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::vector<uint8_t>(offer.applicableModel.begin(), offer.applicableModel.end()),
              std::vector<uint8_t>{'A'});
}

}  // namespace
