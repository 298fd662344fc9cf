#include "bench/flood/service_flood_rate.h"

#include <memory>
#include <string>

#include "firmware/codec/firmware_image.h"
#include "firmware/update_service.h"
#include "state/shared_pointers.h"
#include "tests/e2e/flood/service_flood_mix.h"
#include "tests/e2e/flood/udp_endpoint.h"
#include "tools/testkit/image_builder.h"

namespace {

constexpr uint32_t kFirmwareLength = 256 * 1024;
constexpr uint32_t kLoopback = 0x0100007F;  // network byte order
constexpr double kLimitSeconds = 60;

}  // namespace

FloodRate MeasureServiceFlood(uint32_t count, int senderCount) {
    testkit::ImageContents contents;
    contents.firmware = testkit::SampleFirmware(kFirmwareLength);
    FirmwareImage_tag image;
    std::string info;
    if (!LoadFirmwareImageFromBytes(testkit::ValidImage(contents).Build(), image, info)) {
        return {};
    }
    std::vector<std::vector<uint8_t>> datagrams;
    datagrams.reserve(count);
    for (uint32_t index = 0; index < count; ++index) {
        datagrams.push_back(MakeServiceFloodDatagram(index, kFirmwareLength).bytes);
    }

    g_pFirmwareImage = &image;
    SetPreferredServicePort(0);
    if (!StartUpdateService()) {
        g_pFirmwareImage = nullptr;
        return {};
    }
    const uint16_t port = static_cast<uint16_t>(g_pUpdateService->boundPort);
    std::vector<std::unique_ptr<UdpEndpoint>> flooders;
    const MakeSender makeSender = [&]() -> SendDatagram {
        const UdpEndpoint* flooder = flooders.emplace_back(std::make_unique<UdpEndpoint>()).get();
        return [flooder, port](const std::vector<uint8_t>& bytes) {
            return flooder->SendTo(kLoopback, port, bytes);
        };
    };
    const FloodRate rate = MeasureFlood(datagrams, senderCount, makeSender,
                                        g_pUpdateService->m_hSocket, kLimitSeconds);
    StopUpdateService();
    g_pFirmwareImage = nullptr;
    return rate;
}
