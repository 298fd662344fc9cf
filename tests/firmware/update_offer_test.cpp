#include <gtest/gtest.h>

#include "firmware/update_offer.h"
#include "firmware/update_service.h"
#include "state/shared_pointers.h"
#include "tests/firmware/service_fixture.h"
#include "tests/support/loopback_udp.h"

namespace {

class UpdateOfferTest : public ::testing::Test {
protected:
    void SetUp() override { SetPreferredServicePort(0); }
    void TearDown() override {
        StopUpdateService();
        SetPreferredServicePort(55357);
    }
};

// What the front ends hand the commands: nothing to offer until the service runs, and the image's
// fields only once an image is loaded.
TEST_F(UpdateOfferTest, TheOfferNeedsARunningServiceAndUpdateAllALoadedImage) {
    {
        LoadedImage image(100, {1, 2, 3}, {'A'});
        EXPECT_FALSE(RunningServicePort());
        EXPECT_FALSE(RunningImageOffer());
    }
    ASSERT_TRUE(StartUpdateService());
    EXPECT_EQ(RunningServicePort(), g_pUpdateService->boundPort);
    EXPECT_FALSE(RunningImageOffer());
}

TEST_F(UpdateOfferTest, TheOfferCarriesTheFallbackPortAndTheImagesFields) {
    LoopbackUdp holder;
    SetPreferredServicePort(holder.port());
    ASSERT_TRUE(StartUpdateService());
    const uint32_t fallback = g_pUpdateService->boundPort;
    ASSERT_NE(fallback, holder.port());
    LoadedImage image(100, {1, 2, 3}, {'A'});

    EXPECT_EQ(RunningServicePort(), fallback);
    const auto offer = RunningImageOffer();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->servicePort, fallback);
    EXPECT_EQ(std::vector<uint8_t>(offer->version.begin(), offer->version.end()),
              (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::vector<uint8_t>(offer->applicableModel.begin(), offer->applicableModel.end()),
              std::vector<uint8_t>{'A'});
}

}  // namespace
