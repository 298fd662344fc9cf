#include "bench/flood/service_flood_rate.h"

#include <memory>
#include <string>

#include "firmware/codec/firmware_image.h"
#include "firmware/update_job.h"
#include "firmware/update_service.h"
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

    CUpdateJob job;
    if (!job.ServeOnEventLoop(image, 0)) {
        return {};
    }
    const uint16_t port = job.ServicePort();
    std::vector<std::unique_ptr<UdpEndpoint>> flooders;
    const MakeSender makeSender = [&]() -> SendDatagram {
        const UdpEndpoint* flooder = flooders.emplace_back(std::make_unique<UdpEndpoint>()).get();
        return [flooder, port](const std::vector<uint8_t>& bytes) {
            return flooder->SendTo(kLoopback, port, bytes);
        };
    };
    const FloodRate rate = MeasureFlood(datagrams, senderCount, makeSender,
                                        job.EventLoopService()->m_hSocket, kLimitSeconds);
    return rate;
}
